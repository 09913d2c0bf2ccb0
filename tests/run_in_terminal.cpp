#include "run_in_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

const int kPatienceMs = 10000;
const std::string kPositionRequest = "\x1B[6n";

// The played terminal's cursor. It knows just enough of what terminals do
// to follow the program's output: printable characters, CR, LF, saving and
// restoring the cursor (ESC 7, ESC 8); other escape sequences move nothing.
class Cursor {
public:
    Cursor(int terminal, const PlayedTerminal& played) : terminal_(terminal), played_(played) {}

    void Follow(const std::string& bytes) {
        for (char byte : bytes) Step(byte);
    }
    const std::vector<int>& line_widths() const { return line_widths_; }

private:
    void Step(char byte) {
        if (!sequence_.empty() || byte == '\x1B') return StepInSequence(byte);
        const unsigned char value = static_cast<unsigned char>(byte);
        if (!character_.empty() || value >= 0x80) return StepInCharacter(byte);
        if (byte == '\r') {
            column_ = 1;
        } else if (byte == '\n') {
            line_widths_.push_back(widest_ - 1);
            ++row_;
            widest_ = column_;
        } else if (value >= 0x20) {
            Advance(1);
        }
    }

    void StepInSequence(char byte) {
        sequence_ += byte;
        const bool csi = sequence_.size() > 1 && sequence_[1] == '[';
        const bool osc = sequence_.size() > 1 && sequence_[1] == ']';
        if (sequence_ == "\x1B" "7") {
            saved_row_ = row_;
            saved_column_ = column_;
        } else if (sequence_ == "\x1B" "8") {
            row_ = saved_row_;
            column_ = saved_column_;
        } else if (sequence_ == kPositionRequest && played_.answers) {
            const std::string answer = "\x1B[" + std::to_string(row_) + ";" + std::to_string(column_) + "R";
            if (write(terminal_, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) {
                throw std::runtime_error("cannot answer");
            }
        }
        const bool osc_ended = osc && (byte == '\a' || sequence_.substr(sequence_.size() - 2) == "\x1B\\");
        const bool ended = sequence_.size() == 2 ? !csi && !osc : csi ? byte >= 0x40 && byte <= 0x7E : osc && osc_ended;
        if (ended || sequence_.size() > 64) sequence_.clear();
    }

    // The full block as played; any other character two columns wide, as
    // the greeting's are.
    void StepInCharacter(char byte) {
        character_ += byte;
        if (character_ == played_.block) {
            Advance(played_.block_columns);
            character_.clear();
        } else if (played_.block.compare(0, character_.size(), character_) != 0 && Complete()) {
            Advance(2);
            character_.clear();
        }
    }

    // Whether what has come makes one character in the terminal's charset.
    bool Complete() const {
        const unsigned char lead = static_cast<unsigned char>(character_[0]);
        if (played_.block.size() == 2) return character_.size() == 2;  // GBK
        const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        return character_.size() == length;
    }

    void Advance(int columns) {
        column_ += columns;
        widest_ = std::max(widest_, column_);
    }

    int terminal_;
    const PlayedTerminal& played_;
    std::string sequence_, character_;
    int row_ = 1, column_ = 1, widest_ = 1, saved_row_ = 1, saved_column_ = 1;
    std::vector<int> line_widths_;
};

// Reads what the terminal receives until `awaited` has arrived or, with
// nothing awaited, until the program has closed the terminal. False when
// that does not happen in time. A `cursor` follows it as it comes.
bool ReadScreen(int terminal, std::string& screen, const std::string& awaited, Cursor* cursor = nullptr) {
    for (;;) {
        if (!awaited.empty() && screen.find(awaited) != std::string::npos) return true;
        pollfd readable{terminal, POLLIN, 0};
        if (poll(&readable, 1, kPatienceMs) <= 0) return false;
        char buffer[4096];
        const ssize_t size = read(terminal, buffer, sizeof buffer);
        if (size <= 0) return awaited.empty();  // the program has closed it
        const std::string piece(buffer, static_cast<std::size_t>(size));
        screen += piece;
        if (cursor != nullptr) cursor->Follow(piece);
    }
}

[[noreturn]] void StartProgram(const std::vector<std::string>& environment) {
    for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LOCPATH", "TERM", "COLORTERM"}) unsetenv(name);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    execl(CHESSBOARD_PROGRAM, CHESSBOARD_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
}

// The child's side: its streams, then, once `go` says so, the program.
[[noreturn]] void Child(const TerminalRun& run, int pipe_ends[2], int go) {
    if (run.output == Output::kPipe) {
        dup2(pipe_ends[1], STDOUT_FILENO);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
    }
    if (!run.stdin_path.empty()) {
        const int input = open(run.stdin_path.c_str(), O_RDONLY);
        if (input < 0 || dup2(input, STDIN_FILENO) < 0) _exit(126);
        close(input);
    }
    char ready = 0;
    if (read(go, &ready, 1) != 1) _exit(125);
    close(go);
    StartProgram(run.environment);
}

int ExitStatus(pid_t pid) {
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

// Forks the program's process in a new terminal; it starts the program
// once `go` has been written to.
pid_t Fork(const TerminalRun& run, int pipe_ends[2], int& terminal, int& go) {
    int go_ends[2] = {-1, -1};
    if (pipe(go_ends) != 0) throw std::runtime_error("cannot open a pipe");
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0) throw std::runtime_error("cannot open a pseudo-terminal");
    if (pid == 0) {
        close(go_ends[1]);
        Child(run, pipe_ends, go_ends[0]);
    }
    close(go_ends[0]);
    go = go_ends[1];
    return pid;
}

}  // namespace

TerminalSession RunInTerminal(const TerminalRun& run) {
    int pipe_ends[2] = {-1, -1};
    if (run.output == Output::kPipe && pipe(pipe_ends) != 0) throw std::runtime_error("cannot open a pipe");
    int terminal = -1, go = -1;
    const pid_t pid = Fork(run, pipe_ends, terminal, go);

    TerminalSession session;
    Cursor cursor(terminal, run.terminal);
    // Keys typed ahead are echoed before the program starts.
    bool typed = write(terminal, run.typed_ahead.data(), run.typed_ahead.size()) ==
                 static_cast<ssize_t>(run.typed_ahead.size());
    typed = typed && (run.typed_ahead.empty() || ReadScreen(terminal, session.screen, "\r\n", &cursor));
    const auto start = std::chrono::steady_clock::now();
    typed = typed && write(go, "!", 1) == 1;
    close(go);

    const int shown = run.output == Output::kPipe ? pipe_ends[0] : terminal;
    std::string& shown_text = run.output == Output::kPipe ? session.piped : session.screen;
    if (run.output == Output::kPipe) close(pipe_ends[1]);
    Cursor* const follow = run.output == Output::kPipe ? nullptr : &cursor;
    bool ended = false;
    if (typed && ReadScreen(shown, shown_text, "Input 1-6:", follow)) {
        session.until_prompt =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        typed = write(terminal, run.keys.data(), run.keys.size()) == static_cast<ssize_t>(run.keys.size());
        ended = typed && ReadScreen(shown, shown_text, "", follow);
    }
    if (!ended) kill(pid, SIGKILL);
    session.status = ExitStatus(pid);
    if (run.output == Output::kPipe) {
        ReadScreen(terminal, session.screen, "");  // the echo
        close(pipe_ends[0]);
    }
    close(terminal);
    session.line_widths = cursor.line_widths();
    return session;
}

Interruption InterruptWhileAsking(const std::vector<std::string>& environment, int signal) {
    TerminalRun run;
    run.environment = environment;
    int no_pipe[2] = {-1, -1};
    int terminal = -1, go = -1;
    const pid_t pid = Fork(run, no_pipe, terminal, go);

    // The terminal's own side, held open so that its settings outlive the program.
    const int own_side = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    termios before{}, after{};
    const bool known = own_side >= 0 && tcgetattr(own_side, &before) == 0;
    const bool started = write(go, "!", 1) == 1;
    close(go);
    std::string screen;
    if (known && started && ReadScreen(terminal, screen, kPositionRequest)) {
        if (signal == SIGINT) {
            if (write(terminal, "\x03", 1) != 1) kill(pid, SIGKILL);
        } else {
            kill(pid, signal);
        }
    } else {
        kill(pid, SIGKILL);
    }
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    Interruption interruption;
    interruption.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    interruption.settings_restored = known && tcgetattr(own_side, &after) == 0 &&
                                     before.c_lflag == after.c_lflag && before.c_iflag == after.c_iflag &&
                                     std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc) == 0;
    if (own_side >= 0) close(own_side);
    close(terminal);
    return interruption;
}
