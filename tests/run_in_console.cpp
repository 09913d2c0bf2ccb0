#include "run_in_console.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "await.h"
#include "command_output.h"

namespace {

const auto kPatience = std::chrono::seconds(30);

// A tmux server of this session's own, so that nothing else is disturbed.
// kill-server returns before the server has gone, so a test's next session
// gets a server on another socket rather than the one still going. The
// server leaves its socket behind; the session removes it.
int session_number = 0;
std::string Socket() {
    const char* folder = getenv("TMPDIR");
    return std::string(folder != nullptr ? folder : "/tmp") + "/chessboard-test-" + std::to_string(getpid()) + "-" +
           std::to_string(session_number) + ".tmux";
}
std::string Tmux() { return "tmux -u -f /dev/null -S \"" + Socket() + "\" "; }

void Execute(const std::string& command) {
    if (!CommandSucceeds(command)) throw std::runtime_error("failed: " + command);
}

std::string Capture(const std::string& flags) { return CommandOutput(Tmux() + "capture-pane -p -S - " + flags); }

bool OnScreen(const std::string& text) { return Capture("").find(text) != std::string::npos; }

// Whether Wine's console reads the keys itself, with the terminal's line
// editing off. Until then the terminal turns Enter into a line feed, which
// Wine's console then takes for Ctrl-J, not for Enter: keys are typed only
// once the program shows its prompt and the console reads them.
bool ConsoleReadsKeys() {
    std::string terminal = CommandOutput(Tmux() + "display-message -p '#{pane_tty}'");
    terminal = terminal.substr(0, terminal.find('\n'));
    const int fd = open(terminal.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    termios settings{};
    const bool read = fd >= 0 && tcgetattr(fd, &settings) == 0;
    if (fd >= 0) close(fd);
    return read && (settings.c_lflag & ICANON) == 0;
}

// Starts the program with the shell's `redirections` and `arguments`, and
// types `key` and Enter at its prompt; an empty `key` types nothing.
ConsoleScreen Session(const std::string& locale,
                      const std::string& key,
                      const std::string& redirections,
                      const std::string& arguments = "") {
    // The terminal emulator itself works in UTF-8; the program's console
    // gets the locale under test.
    ++session_number;
    const std::string program = "env LC_ALL=" + locale +
                                " LOCPATH=\"" CHESSBOARD_TEST_LOCPATH "\" \"" CHESSBOARD_LAUNCHER
                                "\" \"" CHESSBOARD_PROGRAM "\" " +
                                arguments + redirections + "; echo \"[exit $?]\"; sleep 600";
    Execute("LC_ALL=C.UTF-8 " + Tmux() + "start-server \\; set-option -g history-limit 50000 \\; " +
            "new-session -d -x 80 -y 40 '" + program + "'");
    ConsoleScreen screen;
    const bool typed = key.empty() || (Await(kPatience, [] { return OnScreen("Input 1-6:") && ConsoleReadsKeys(); }) &&
                                       CommandSucceeds(Tmux() + "send-keys " + key + " Enter"));
    const bool ended = typed && Await(kPatience, [] { return OnScreen("[exit "); });
    const std::string last_screen = Capture("");
    if (ended) {
        screen.lines = ScreenLines(last_screen);
        screen.with_attributes = Capture("-e");
    }
    CommandSucceeds(Tmux() + "kill-server");
    unlink(Socket().c_str());
    if (!ended) throw std::runtime_error("the program did not show its prompt or did not end in time:\n" + last_screen);
    return screen;
}

}  // namespace

std::vector<std::string> ScreenLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

ConsoleScreen RunInConsole(const std::string& locale, const std::string& key) { return Session(locale, key, ""); }

ConsoleScreen RunInConsoleFromFile(const std::string& locale, const std::string& input_path) {
    return Session(locale, "", " <\"" + input_path + "\"");
}

ConsoleScreen RunInConsoleWithErrorsTo(const std::string& locale, const std::string& key, const std::string& path) {
    return Session(locale, key, " 2>\"" + path + "\"");
}

ConsoleScreen RunInConsoleWithArguments(const std::string& locale, const std::string& arguments) {
    return Session(locale, "", "", arguments);
}
