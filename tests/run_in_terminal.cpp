#include "run_in_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace {

const int kPatienceMs = 10000;

// Reads what the terminal receives until `awaited` has arrived or, with
// nothing awaited, until the program has closed the terminal. False when
// that does not happen in time.
bool ReadScreen(int terminal, std::string& screen, const std::string& awaited) {
    for (;;) {
        if (!awaited.empty() && screen.find(awaited) != std::string::npos) return true;
        pollfd readable{terminal, POLLIN, 0};
        if (poll(&readable, 1, kPatienceMs) <= 0) return false;
        char buffer[4096];
        const ssize_t size = read(terminal, buffer, sizeof buffer);
        if (size <= 0) return awaited.empty();  // the program has closed it
        screen.append(buffer, static_cast<std::size_t>(size));
    }
}

[[noreturn]] void StartProgram(const std::vector<std::string>& environment) {
    for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LOCPATH", "TERM", "COLORTERM"}) unsetenv(name);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    execl(CHESSBOARD_PROGRAM, CHESSBOARD_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
}

}  // namespace

TerminalSession RunInTerminal(const std::vector<std::string>& environment, const std::string& keys, Output output,
                              const std::string& stdin_path) {
    int pipe_ends[2] = {-1, -1};
    if (output == Output::kPipe && pipe(pipe_ends) != 0) throw std::runtime_error("cannot open a pipe");
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0) throw std::runtime_error("cannot open a pseudo-terminal");
    if (pid == 0) {
        if (output == Output::kPipe) {
            dup2(pipe_ends[1], STDOUT_FILENO);
            close(pipe_ends[0]);
            close(pipe_ends[1]);
        }
        if (!stdin_path.empty()) {
            const int input = open(stdin_path.c_str(), O_RDONLY);
            if (input < 0 || dup2(input, STDIN_FILENO) < 0) _exit(126);
            close(input);
        }
        StartProgram(environment);
    }

    TerminalSession session;
    const int shown = output == Output::kPipe ? pipe_ends[0] : terminal;
    std::string& shown_text = output == Output::kPipe ? session.piped : session.screen;
    if (output == Output::kPipe) close(pipe_ends[1]);
    bool ended = false;
    if (ReadScreen(shown, shown_text, "Input 1-6:")) {
        const bool typed = write(terminal, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
        ended = typed && ReadScreen(shown, shown_text, "");
    }
    if (!ended) kill(pid, SIGKILL);
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    if (output == Output::kPipe) {
        ReadScreen(terminal, session.screen, "");  // the echo
        close(pipe_ends[0]);
    }
    close(terminal);
    session.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return session;
}
