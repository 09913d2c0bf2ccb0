// Runs the program in a real pseudo-terminal, as a user at a terminal would.
#ifndef CHESSBOARD_TESTS_RUN_IN_TERMINAL_H
#define CHESSBOARD_TESTS_RUN_IN_TERMINAL_H

#include <string>
#include <vector>

struct TerminalSession {
    std::string screen;  // every byte the terminal received, echo included
    int status = -1;     // exit status; -1 when the program did not exit
};

// Starts the program in a new terminal with `environment` (NAME=VALUE) in
// place of this process's locale and TERM, waits until the prompt is on the
// screen, types `keys` and reads the terminal until the program ends.
TerminalSession RunInTerminal(const std::vector<std::string>& environment, const std::string& keys);

#endif
