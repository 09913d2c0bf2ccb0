// Runs the program in a real pseudo-terminal, as a user at a terminal would.
#ifndef CHESSBOARD_TESTS_RUN_IN_TERMINAL_H
#define CHESSBOARD_TESTS_RUN_IN_TERMINAL_H

#include <string>
#include <vector>

struct TerminalSession {
    std::string screen;  // every byte the terminal received, echo included
    std::string piped;   // standard output, where it is a pipe
    int status = -1;     // exit status; -1 when the program did not exit
};

enum class Output { kTerminal, kPipe };

// Starts the program in a new terminal with `environment` (NAME=VALUE) in
// place of this process's locale and TERM, its standard output on the
// terminal or on a pipe, and its standard input from the terminal or, with
// `stdin_path`, from that file. Waits until the prompt has come out, types
// `keys` and reads until the program ends.
TerminalSession RunInTerminal(const std::vector<std::string>& environment, const std::string& keys,
                              Output output = Output::kTerminal, const std::string& stdin_path = "");

#endif
