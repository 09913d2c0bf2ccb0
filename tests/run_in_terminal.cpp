#include "run_in_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "await.h"
#include "spawn.h"
#include "system_call.h"

namespace {

using Clock = std::chrono::steady_clock;
const std::chrono::milliseconds kPatience{10000};
const int kRows = 24;

// The program's process.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    pid_t pid() const { return pid_; }
    bool exited() const { return waited_; }

    void Check() {
        if (!waited_ && wait4(pid_, &wait_status_, WNOHANG, &usage_) == pid_) waited_ = true;
    }

    int Wait() {
        while (!waited_ && wait4(pid_, &wait_status_, 0, &usage_) != pid_) {
        }
        waited_ = true;
        return wait_status_;
    }
    // What it used, the processes it waited for included.
    const rusage& usage() const { return usage_; }

private:
    pid_t pid_;
    bool waited_ = false;
    int wait_status_ = 0;
    rusage usage_{};
};

// How a process ended (`wait_status`, `usage` as wait4 gave them): its
// exit status or the signal that ended it, and the processor time it took.
void Ended(int wait_status, const rusage& usage, TerminalSession& session) {
    const auto ms = [](const timeval& time) {
        return time.tv_sec * 1000L + time.tv_usec / 1000L;
    };
    session.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    session.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    session.cpu = std::chrono::milliseconds(ms(usage.ru_utime) + ms(usage.ru_stime));
}

// Sends `signal` to the terminal's foreground job: the program, or the job
// that it is.
void SendSignal(int terminal, const Child& child, int signal) {
    const pid_t job = tcgetpgrp(terminal);
    kill(job > 0 ? -job : child.pid(), signal);
}

// Until the program waits for its first output to go out, with the
// terminal made quiet (where its keys are the input) or as it was (where
// they are not, and the program polls its output alone), or the patience
// has run out.
void AwaitHeld(int own_side, pid_t pid) {
    Await(
        kPatience,
        [own_side, pid] {
            termios settings{};
            const bool quiet = tcgetattr(own_side, &settings) != 0 || (settings.c_lflag & ICANON) == 0;
            return quiet || PollsWithoutLimit(std::to_string(pid), 1);
        },
        std::chrono::milliseconds(1));
}

// Until the program waits to write, or the patience has run out: it polls
// two streams, its output and the terminal, with no time limit, as it does
// while its output is held.
void AwaitWaitingToWrite(pid_t pid) {
    Await(
        kPatience, [pid] { return PollsWithoutLimit(std::to_string(pid), 2); }, std::chrono::milliseconds(1));
}

// Until the program waits for its output alone, reading no key, or has
// ended, or the patience has run out.
void AwaitOutputAlone(Child& child) {
    const std::string pid = std::to_string(child.pid());
    Await(
        kPatience,
        [&] {
            child.Check();
            return child.exited() || WaitsForOutputAlone(pid);
        },
        std::chrono::milliseconds(1));
}

// The played terminal. It knows just enough of what terminals do to draw
// the program's output: printable characters, CR, LF, backspace, wrapping
// at the right edge, saving and restoring the cursor (ESC 7, ESC 8); other
// escape sequences move nothing, and those that set colours are noted. It
// answers as it is played.
class Cursor {
public:
    Cursor(int terminal, const TerminalRun& run, Child& child)
        : terminal_(terminal),
          run_(run),
          played_(run.terminal),
          child_(child),
          row_(played_.start_row),
          column_(played_.start_column) {}

    void Follow(const std::string& bytes) {
        for (char byte : bytes) Step(byte);
        // Where the run's events come at the prompt, the first prompt is when.
        followed_ += bytes;
        if (run_.events_at_prompt && followed_.find("Input 1-6:") != std::string::npos) Asked();
    }

    // Gives the answers, and types the keys, that are due.
    void Deliver() {
        while (!events_.empty() && events_.front().at <= Clock::now()) {
            const Event event = events_.front();
            events_.erase(events_.begin());
            if (!event.bytes.empty()) WriteAll(terminal_, event.bytes);
            if (event.signal != 0) Signal(event.signal);
        }
    }
    bool answering() const { return !events_.empty(); }
    // How long until the next answer is due, at most `most`.
    std::chrono::milliseconds UntilNext(std::chrono::milliseconds most) const {
        if (events_.empty()) return most;
        const auto until = std::chrono::duration_cast<std::chrono::milliseconds>(events_.front().at - Clock::now());
        return std::max(std::chrono::milliseconds(0), std::min(most, until));
    }
    // Gives every answer still to come, when it is due: the program has
    // ended.
    void DeliverAll() {
        while (!events_.empty()) {
            std::this_thread::sleep_until(events_.front().at);
            Deliver();
        }
    }
    const std::vector<int>& line_widths() const { return line_widths_; }
    const std::string& colours() const { return colours_; }
    int colour_questions() const { return colour_questions_; }
    int questions() const { return questions_; }

    // Every line drawn, from the one the program started on, as it stands
    // now: each cell's character, the lines ended by "\n", without the
    // blanks at their ends.
    std::string Drawn() const {
        std::string drawn;
        for (std::size_t line = 0; line <= static_cast<std::size_t>(line_); ++line) {
            if (line > 0) drawn += '\n';
            if (line < lines_.size()) {
                for (const std::string& cell : lines_[line]) drawn += cell;
            }
        }
        return WithoutTrailingBlanks(drawn);
    }

private:
    void Step(char byte) {
        if (!sequence_.empty() || byte == '\x1B') return StepInSequence(byte);
        const unsigned char value = static_cast<unsigned char>(byte);
        if (!character_.empty() || value >= 0x80) return StepInCharacter(byte);
        if (byte == '\r') {
            column_ = 1;
            wrap_ = false;
        } else if (byte == '\b') {
            column_ = std::max(1, column_ - 1);
            wrap_ = false;
        } else if (byte == '\n') {
            NewLine();
        } else if (value >= 0x20) {
            Print(1, std::string(1, byte));
        }
    }

    void NewLine() {
        line_widths_.push_back(widest_ - 1);
        if (row_ == kRows) ++scrolled_;
        row_ = std::min(row_ + 1, kRows);
        ++line_;
        widest_ = column_;
        wrap_ = false;
    }

    struct Event {
        Clock::time_point at;
        std::string bytes;
        int signal;
    };

    // In the order of their times; of one time, in the order given.
    void Schedule(Clock::time_point at, const std::string& bytes, int signal = 0) {
        const auto later =
            std::upper_bound(events_.begin(), events_.end(), at, [](Clock::time_point time, const Event& event) {
                return time < event.at;
            });
        events_.insert(later, Event{at, bytes, signal});
    }

    void Answer(const std::string& answer, int later_ms = 0) {
        if (!played_.answers) return;
        Schedule(Clock::now() + std::chrono::milliseconds(played_.answers_after_ms + later_ms), InForm(answer));
        Deliver();
    }

    // ESC [, ESC ] and ESC \ in the played terminal's form.
    std::string InForm(const std::string& answer) const {
        if (played_.form == PlayedTerminal::Form::kSevenBit) return answer;
        const std::string c1 = played_.form == PlayedTerminal::Form::kEightBitUtf8 ? "\xC2" : "";
        std::string written;
        for (std::size_t at = 0; at < answer.size(); ++at) {
            const char next = at + 1 < answer.size() ? answer[at + 1] : '\0';
            const char* const eight_bit = next == '[' ? "\x9B" : next == ']' ? "\x9D" : next == '\\' ? "\x9C" : nullptr;
            if (answer[at] == '\x1B' && eight_bit != nullptr) {
                written += c1 + eight_bit;
                ++at;
            } else {
                written += answer[at];
            }
        }
        return written;
    }

    // To the terminal's foreground job: the program, or the job that it is.
    void Signal(int signal) {
        if (signal == SIGINT) {
            WriteAll(terminal_, "\x03");
        } else if (signal == SIGTSTP) {
            WriteAll(terminal_, "\x1A");
        } else {
            SendSignal(terminal_, child_, signal);
        }
    }

    // The first question is when the keys and the signals of the run come,
    // ahead of every answer (or the first prompt, as the run says).
    void Asked() {
        if (asked_) return;
        asked_ = true;
        const auto now = Clock::now();
        Schedule(now, played_.left_over);
        Schedule(now, run_.typed_when_asked, run_.signal_when_asked);
        for (const WhenAsked& later : run_.later) {
            Schedule(now + std::chrono::milliseconds(later.after_ms), later.keys, later.signal);
        }
        Deliver();
    }

    void StepInSequence(char byte) {
        sequence_ += byte;
        const bool csi = sequence_.size() > 1 && sequence_[1] == '[';
        const bool osc = sequence_.size() > 1 && sequence_[1] == ']';
        const bool osc_ended = osc && (byte == '\a' || sequence_.substr(sequence_.size() - 2) == "\x1B\\");
        const bool csi_question = sequence_ == "\x1B[6n" || sequence_ == "\x1B[c";
        if (csi_question || (osc_ended && Question())) {
            ++questions_;
            Asked();  // before its answer: what the user does comes first
        }
        if (sequence_ ==
            "\x1B"
            "7") {
            saved_row_ = row_;
            saved_line_ = line_;
            saved_scrolled_ = scrolled_;
            saved_column_ = column_;
        } else if (sequence_ ==
                   "\x1B"
                   "8") {
            // The position saved is the window's: the lines that scrolled
            // up since then bring a later line to it.
            row_ = saved_row_;
            line_ = saved_line_ + (scrolled_ - saved_scrolled_);
            column_ = saved_column_;
            wrap_ = false;
        } else if (sequence_ == "\x1B[6n") {
            const std::size_t index = reports_given_++;
            if (played_.answers_cursor) {
                Answer(index < played_.reports.size()
                           ? played_.reports[index]
                           : "\x1B[" + std::to_string(row_) + ";" + std::to_string(column_) + "R");
            }
        } else if (sequence_ == "\x1B[c") {
            if (played_.answers_attributes) Answer("\x1B[?62;22c" + played_.after_attributes);
        }
        if (osc_ended) AnswerColour();
        const bool ended = sequence_.size() == 2 ? !csi && !osc : csi ? byte >= 0x40 && byte <= 0x7E : osc && osc_ended;
        if (ended && ((osc && !Question()) || (csi && byte == 'm'))) colours_ += sequence_;
        if (ended || sequence_.size() > 64) sequence_.clear();
    }

    // An OSC string that asks (its text ends in "?"), not one that sets.
    bool Question() const {
        const std::size_t end = sequence_.back() == '\a' ? 1 : 2;
        return sequence_.size() > end && sequence_[sequence_.size() - end - 1] == '?';
    }

    // A colour question, OSC number ; ? ST, answered where it is played.
    void AnswerColour() {
        if (Question()) ++colour_questions_;
        for (const auto& colour : played_.colours) {
            if (sequence_ == "\x1B]" + colour.first + ";?\x1B\\") {
                Answer("\x1B]" + colour.first + ";" + colour.second +
                           (played_.bare_escape_ends_strings ? "\x1B" : "\x1B\\"),
                       played_.colours_after_ms);
            }
        }
    }

    // The full block as played; any other character two columns wide, as
    // the greeting's are.
    void StepInCharacter(char byte) {
        character_ += byte;
        if (character_ == played_.block) {
            Print(played_.block_columns, character_);
            character_.clear();
        } else if (played_.block.compare(0, character_.size(), character_) != 0 && Complete()) {
            Print(2, character_);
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

    // As xterm does: a character that does not fit wraps to the next line,
    // and one that reaches the last column leaves the cursor there, to wrap
    // before the next.
    void Print(int columns, const std::string& character) {
        if (columns == 0) return;
        if (wrap_ || column_ + columns - 1 > played_.columns) {
            column_ = 1;
            NewLine();
        }
        Draw(columns, character);
        column_ += columns;
        widest_ = std::max(widest_, column_);
        if (column_ > played_.columns) {
            column_ = played_.columns;
            wrap_ = true;
        }
    }

    // A character into the cells at the cursor. The second cell of a wide
    // character is empty; a wide character partly drawn over is gone.
    void Draw(int columns, const std::string& character) {
        if (lines_.size() <= static_cast<std::size_t>(line_)) lines_.resize(line_ + 1);
        std::vector<std::string>& cells = lines_[line_];
        const std::size_t at = column_ - 1;
        if (cells.size() < at + columns) cells.resize(at + columns, " ");
        if (at > 0 && cells[at].empty()) cells[at - 1] = " ";
        if (at + columns < cells.size() && cells[at + columns].empty()) cells[at + columns] = " ";
        cells[at] = character;
        if (columns == 2) cells[at + 1] = "";
    }

    int terminal_;
    const TerminalRun& run_;
    const PlayedTerminal& played_;
    Child& child_;
    std::string sequence_, character_;
    int row_, column_, widest_ = 1, saved_row_ = 1, saved_column_ = 1;
    int line_ = 0, saved_line_ = 0;          // counted from the line the program started on
    int scrolled_ = 0, saved_scrolled_ = 0;  // lines scrolled up out of the window
    std::vector<std::vector<std::string>> lines_;
    std::string colours_;
    int colour_questions_ = 0, questions_ = 0;
    bool wrap_ = false, asked_ = false;
    std::string followed_;  // every byte so far, for the first prompt
    std::size_t reports_given_ = 0;
    std::vector<Event> events_;
    std::vector<int> line_widths_;
};

enum class Outcome { kArrived, kClosed, kTimedOut };

// Reads what the terminal (or the pipe) receives until `awaited` has
// arrived and, if `answered`, every answer is given; or, with nothing
// awaited, until the program has ended and all it wrote has been read. A
// `cursor` follows it as it comes and answers. `seen` is when `awaited`
// came.
Outcome ReadScreen(int shown,
                   std::string& screen,
                   const std::string& awaited,
                   Cursor* cursor,
                   Child& child,
                   bool answered = true,
                   Clock::time_point* seen = nullptr) {
    const auto deadline = Clock::now() + kPatience;
    bool arrived = false;
    for (;;) {
        if (cursor != nullptr) cursor->Deliver();
        child.Check();
        if (!arrived && !awaited.empty() && screen.find(awaited) != std::string::npos) {
            arrived = true;
            if (seen != nullptr) *seen = Clock::now();
        }
        if (arrived && (!answered || cursor == nullptr || !cursor->answering())) return Outcome::kArrived;
        if (Clock::now() > deadline) return Outcome::kTimedOut;
        pollfd readable{shown, POLLIN, 0};
        const auto wait =
            cursor != nullptr ? cursor->UntilNext(std::chrono::milliseconds(10)) : std::chrono::milliseconds(10);
        if (poll(&readable, 1, static_cast<int>(wait.count())) <= 0) {
            if (child.exited()) return Outcome::kClosed;  // and all it wrote has been read
            continue;
        }
        char buffer[4096];
        const ssize_t size = read(shown, buffer, sizeof buffer);
        if (size <= 0) return Outcome::kClosed;
        const std::string piece(buffer, static_cast<std::size_t>(size));
        screen += piece;
        if (cursor != nullptr) cursor->Follow(piece);
    }
}

[[noreturn]] void StartProgram(const TerminalRun& run) {
    const rlimit no_core{0, 0};  // the fault signals a test sends leave no core file behind
    setrlimit(RLIMIT_CORE, &no_core);
    if (!run.shell.empty()) Execute("/bin/sh", {"sh", "-c", run.shell, CHESSBOARD_PROGRAM}, run.environment);
    Execute(CHESSBOARD_PROGRAM, {CHESSBOARD_PROGRAM}, run.environment);
}

// Ctrl-Z needs job control: the program runs in a process group of its
// own, under this process, which takes the terminal back when the program
// stops and, as a shell's fg does, gives it back and lets it go on. A
// background job starts without the terminal, and gets it at its first stop. Each
// stop is told on `told`: 'E' where echo was on then, 'e' where it was off;
// and on the terminal, with the lines a shell writes then.
// This process ends as the program did.
[[noreturn]] void RunAsJob(const TerminalRun& run, int told, int jobs) {
    int ready[2];
    if (pipe(ready) != 0) _exit(124);
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        char byte = 0;
        if (read(ready[0], &byte, 1) != 1) _exit(125);
        StartProgram(run);
    }
    signal(SIGTTOU, SIG_IGN);  // for tcsetpgrp from the background
    setpgid(job, job);
    if (write(jobs, &job, sizeof job) != sizeof job) _exit(124);
    if (!run.background) tcsetpgrp(STDIN_FILENO, job);
    if (write(ready[1], "!", 1) != 1) _exit(124);
    for (bool first = true;; first = false) {
        int wait_status = 0;
        if (waitpid(job, &wait_status, WUNTRACED) != job) _exit(124);
        if (WIFSTOPPED(wait_status)) {
            tcsetpgrp(STDIN_FILENO, getpgrp());
            termios settings{};
            const char echo = tcgetattr(STDIN_FILENO, &settings) == 0 && (settings.c_lflag & ECHO) != 0 ? 'E' : 'e';
            const bool bg = run.bg_after_stop && first;
            const bool closed = run.window_closed_when_stopped;
            const std::string shell =
                std::string("\n[1]+  Stopped                 chessboard\n") + (bg       ? "[1]+ chessboard &\n"
                                                                               : closed ? ""
                                                                                        : "chessboard\n");
            const int shown = open("/dev/tty", O_WRONLY);
            if (shown < 0 || write(shown, shell.data(), shell.size()) != static_cast<ssize_t>(shell.size())) _exit(124);
            close(shown);
            if (write(told, &echo, 1) != 1) _exit(124);
            while (closed) pause();  // until the hang-up ends this shell, as it ends a shell
            if (!bg) tcsetpgrp(STDIN_FILENO, job);
            kill(-job, SIGCONT);
        } else if (WIFSIGNALED(wait_status)) {
            signal(WTERMSIG(wait_status), SIG_DFL);
            raise(WTERMSIG(wait_status));
        } else {
            _exit(WEXITSTATUS(wait_status));
        }
    }
}

// The window closed once the program has stopped (told on `told`): its
// job outlives the shell, and this process, made its subreaper, waits for
// it, until the patience has run out and it is killed. Its status and
// processor time go into `session`.
void CloseTheWindowWhenStopped(int told, int jobs, int& terminal, TerminalSession& session) {
    pollfd stop{told, POLLIN, 0};
    pid_t job = 0;
    char echo = 0;
    if (poll(&stop, 1, static_cast<int>(kPatience.count())) != 1 || read(told, &echo, 1) != 1 ||
        read(jobs, &job, sizeof job) != sizeof job) {
        return;
    }
    session.stops += echo;
    close(terminal);
    terminal = -1;
    int wait_status = 0;
    rusage usage{};
    const bool ended = Await(
        kPatience, [&] { return wait4(job, &wait_status, WNOHANG, &usage) == job; }, std::chrono::milliseconds(1));
    if (!ended) {
        kill(job, SIGKILL);
        wait4(job, &wait_status, 0, &usage);
    }
    Ended(wait_status, usage, session);
}

// Orphans are this process's to wait for while the window may close
// under a job.
void WaitForOrphans(bool wait) {
    if (wait && !OrphansCanBeWaitedFor()) throw std::runtime_error("a closed window needs Linux's subreaper");
#ifdef __linux__
    prctl(PR_SET_CHILD_SUBREAPER, wait ? 1 : 0);
#endif
}

bool IsStop(int signal) { return signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU; }

bool Stops(const TerminalRun& run) {
    const bool suspend_typed = (run.keys + run.typed_when_asked).find('\x1A') != std::string::npos;  // Ctrl-Z
    bool stops = IsStop(run.signal_when_asked) || run.background || run.bg_after_stop || suspend_typed;
    for (const WhenAsked& later : run.later) stops = stops || IsStop(later.signal);
    return stops;
}

// The child's side: its streams, then, once `go` says so, the program.
[[noreturn]] void StartChild(const TerminalRun& run, int pipe_ends[2], int go, int told, int jobs) {
    if (run.output != Output::kTerminal) {
        dup2(pipe_ends[1], STDOUT_FILENO);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
    }
    if (!run.stdin_path.empty()) {
        const int input = open(run.stdin_path.c_str(), O_RDONLY);
        if (input < 0 || dup2(input, STDIN_FILENO) < 0) _exit(126);
        close(input);
    }
    if (run.stdin_closed) close(STDIN_FILENO);
    if (run.stdin_from_cat) {
        // cat, in the program's group, ends with the terminal's hang-up.
        int cat_pipe[2] = {-1, -1};
        if (pipe(cat_pipe) != 0) _exit(126);
        const pid_t cat = fork();
        if (cat == 0) {
            dup2(cat_pipe[1], STDOUT_FILENO);
            close(cat_pipe[0]);
            close(cat_pipe[1]);
            execlp("cat", "cat", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (cat < 0 || dup2(cat_pipe[0], STDIN_FILENO) < 0) _exit(126);
        close(cat_pipe[0]);
        close(cat_pipe[1]);
    }
    char ready = 0;
    if (read(go, &ready, 1) != 1) _exit(125);
    close(go);
    if (Stops(run)) RunAsJob(run, told, jobs);
    StartProgram(run);
}

// Forks the program's process in a new terminal; it starts the program
// once `go` has been written to.
pid_t Fork(const TerminalRun& run, int pipe_ends[2], int told, int jobs, int& terminal, int& go) {
    int go_ends[2] = {-1, -1};
    if (pipe(go_ends) != 0) throw std::runtime_error("cannot open a pipe");
    winsize window{};
    if (run.terminal.tells_window) {
        window.ws_row = kRows;
        window.ws_col = static_cast<unsigned short>(run.terminal.columns);
    }
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, &window);
    if (pid < 0) throw std::runtime_error("cannot open a pseudo-terminal");
    if (pid == 0) {
        close(go_ends[1]);
        StartChild(run, pipe_ends, go_ends[0], told, jobs);
    }
    close(go_ends[0]);
    go = go_ends[1];
    return pid;
}

// Until the terminal has taken `size` bytes typed, which it holds for its
// next reader, or the patience has run out.
void AwaitQueued(int own_side, std::size_t size) {
    Await(
        kPatience,
        [own_side, size] {
            int queued = 0;
            return ioctl(own_side, FIONREAD, &queued) != 0 || static_cast<std::size_t>(queued) >= size;
        },
        std::chrono::milliseconds(1));
}

// What a terminal with its own settings shows of keys typed: Enter as a
// line end, control characters as ^X, end of file as nothing.
std::string EchoOf(const std::string& keys) {
    std::string echo;
    for (char key : keys) {
        if (key == '\r') {
            echo += "\r\n";
        } else if (key == '\x04') {
        } else if (static_cast<unsigned char>(key) < 0x20 && key != '\t') {
            echo += {'^', static_cast<char>(key ^ 0x40)};
        } else {
            echo += key;
        }
    }
    return echo;
}

bool SameSettings(const termios& before, const termios& after) {
    return before.c_lflag == after.c_lflag && before.c_iflag == after.c_iflag &&
           std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc) == 0;
}

// What the terminal's next reader would get: all that is queued, lines
// ended or not.
std::string LeftInQueue(int own_side) {
    termios raw{};
    if (tcgetattr(own_side, &raw) != 0) return "(unknown)";
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(own_side, TCSANOW, &raw);
    std::string left;
    char buffer[4096];
    for (ssize_t size; (size = read(own_side, buffer, sizeof buffer)) > 0;)
        left.append(buffer, static_cast<std::size_t>(size));
    return left;
}

}  // namespace

void WriteAll(int fd, const std::string& bytes) {
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("cannot write to the terminal");
    }
}

std::string WithoutTrailingBlanks(const std::string& text) {
    std::string trimmed;
    for (char c : text) {
        if (c == '\n') {
            while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        }
        trimmed += c;
    }
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    return trimmed;
}

std::string Visible(const std::string& bytes) {
    std::string shown;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        // The UTF-8 character starting here, if whole: its length and code.
        const std::size_t length = byte >= 0xC2 && byte <= 0xF4 ? (byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2) : 1;
        char32_t code = length == 1 ? byte : byte & (0x7F >> length);
        bool whole = at + length <= bytes.size();
        for (std::size_t i = 1; whole && i < length; ++i) {
            const auto next = static_cast<unsigned char>(bytes[at + i]);
            whole = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        if (whole && (code == '\n' || (code >= 0x20 && code < 0x7F) || code >= 0xA0)) {
            shown.append(bytes, at, length);
            at += length;
        } else {
            static const char kDigits[] = "0123456789ABCDEF";
            shown += {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]};
            ++at;
        }
    }
    return shown;
}

bool OrphansCanBeWaitedFor() {
#ifdef __linux__
    return true;
#else
    return false;
#endif
}

TerminalSession RunInTerminal(const TerminalRun& run) {
    int pipe_ends[2] = {-1, -1};
    if (run.output == Output::kPipe && pipe(pipe_ends) != 0) throw std::runtime_error("cannot open a pipe");
    if (run.output == Output::kOtherTerminal && openpty(&pipe_ends[0], &pipe_ends[1], nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("cannot open a pseudo-terminal");
    termios other_before{}, other_after{};
    if (run.output == Output::kOtherTerminal) tcgetattr(pipe_ends[1], &other_before);
    int told[2] = {-1, -1};  // the stops
    if (pipe(told) != 0) throw std::runtime_error("cannot open a pipe");
    // The job's process, where the program runs as one: ended with the run
    // if it outlasts the patience. Neither end outlives an exec.
    int jobs[2] = {-1, -1};
    if (pipe(jobs) != 0) throw std::runtime_error("cannot open a pipe");
    for (int end : jobs) fcntl(end, F_SETFD, FD_CLOEXEC);
    int terminal = -1, go = -1;
    if (run.window_closed_when_stopped) WaitForOrphans(true);
    Child child(Fork(run, pipe_ends, told[1], jobs[1], terminal, go));
    close(told[1]);
    close(jobs[1]);
    // The terminal's own side, held open so that its settings and what is
    // queued in it outlive the program.
    const int own_side = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    termios before{}, after{};
    const bool known = own_side >= 0 && tcgetattr(own_side, &before) == 0;
    if (known && (run.not_editing_lines || run.echo_off)) {
        if (run.not_editing_lines) before.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        if (run.echo_off) before.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(own_side, TCSANOW, &before);
    }

    TerminalSession session;
    Cursor cursor(terminal, run, child);
    // Keys typed ahead are echoed before the program starts, Enter as a
    // line end; or, typed while a shell had line editing and echo off (as
    // readline has), shown by nobody.
    bool going = true;
    if (run.typed_ahead_unedited && known) {
        termios shell = before;
        shell.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        tcsetattr(own_side, TCSANOW, &shell);
        WriteAll(terminal, run.typed_ahead);
        AwaitQueued(own_side, run.typed_ahead.size());
        tcsetattr(own_side, TCSANOW, &before);
    } else if (!run.typed_ahead.empty()) {
        termios unsignalled = before;
        unsignalled.c_lflag &= ~static_cast<tcflag_t>(ISIG);
        if (run.typed_ahead_unsignalled && known) tcsetattr(own_side, TCSANOW, &unsignalled);
        WriteAll(terminal, run.typed_ahead);
        const std::string echo = EchoOf(run.typed_ahead);
        going = echo.empty() || ReadScreen(terminal, session.screen, echo, &cursor, child) == Outcome::kArrived;
        // End of file shows nothing; the terminal can be read once it has taken it.
        pollfd taken{own_side, POLLIN, 0};
        if (going && run.typed_ahead.back() == '\x04') going = poll(&taken, 1, 10000) == 1;
        if (run.typed_ahead_unsignalled && known) tcsetattr(own_side, TCSANOW, &before);
    }
    if (run.signal_held_from_start != 0 && known) tcflow(own_side, TCOOFF);
    const auto start = Clock::now();
    going = going && write(go, "!", 1) == 1;
    close(go);
    if (going && run.signal_held_from_start != 0) {
        AwaitHeld(own_side, child.pid());
        SendSignal(terminal, child, run.signal_held_from_start);
    }

    const bool elsewhere = run.output != Output::kTerminal;
    const int shown = elsewhere ? pipe_ends[0] : terminal;
    std::string& shown_text = elsewhere ? session.piped : session.screen;
    // The other terminal's own side stays open here, so that its settings outlive the program.
    if (run.output == Output::kPipe) close(pipe_ends[1]);
    Cursor* const follow = elsewhere ? nullptr : &cursor;
    Clock::time_point prompt = start;
    Outcome outcome = going
                          ? ReadScreen(shown, shown_text, run.prompt, follow, child, !run.keys_before_answers, &prompt)
                          : Outcome::kTimedOut;
    if (outcome == Outcome::kArrived) {
        session.until_prompt = std::chrono::duration_cast<std::chrono::milliseconds>(prompt - start);
        if (run.signal_while_held != 0) tcflow(own_side, TCOOFF);
        WriteAll(terminal, run.keys);
        if (run.signal_while_held != 0) {
            AwaitWaitingToWrite(child.pid());
            SendSignal(terminal, child, run.signal_while_held);
        }
        for (const std::string& keys : run.typed_when_output_waits) {
            AwaitOutputAlone(child);
            if (!child.exited()) WriteAll(terminal, keys);
        }
        if (run.window_closed_when_stopped) {
            CloseTheWindowWhenStopped(told[0], jobs[0], terminal, session);
            outcome = Outcome::kClosed;
        } else {
            outcome = ReadScreen(shown, shown_text, "", follow, child);
        }
    }
    if (outcome == Outcome::kTimedOut) {
        pid_t job = 0;
        pollfd told_job{jobs[0], POLLIN, 0};
        if (poll(&told_job, 1, 0) == 1 && read(jobs[0], &job, sizeof job) == sizeof job) kill(-job, SIGKILL);
        kill(child.pid(), SIGKILL);
    }
    close(jobs[0]);
    const int wait_status = child.Wait();
    session.until_end = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    if (run.window_closed_when_stopped) {
        WaitForOrphans(false);  // the job's end is in `session` already
    } else {
        Ended(wait_status, child.usage(), session);
    }
    char stop = 0;
    while (read(told[0], &stop, 1) == 1) session.stops += stop;
    session.stopped = !session.stops.empty();
    session.echo_while_stopped = session.stops.find('e') == std::string::npos && session.stopped;
    close(told[0]);
    if (run.output == Output::kOtherTerminal) {
        session.other_settings_restored =
            tcgetattr(pipe_ends[1], &other_after) == 0 && SameSettings(other_before, other_after);
        close(pipe_ends[1]);
    }
    if (elsewhere) {
        ReadScreen(terminal, session.screen, "", nullptr, child);  // the echo
        close(pipe_ends[0]);
    }
    session.settings_restored = known && tcgetattr(own_side, &after) == 0 && SameSettings(before, after);
    if (terminal >= 0) cursor.DeliverAll();
    if (own_side >= 0) {
        session.left_for_shell = LeftInQueue(own_side);
        close(own_side);
    }
    close(terminal);
    session.line_widths = cursor.line_widths();
    session.drawn = cursor.Drawn();
    session.colours = cursor.colours();
    session.colour_questions = cursor.colour_questions();
    session.questions = cursor.questions();
    return session;
}
