// Runs the program in a real pseudo-terminal, as a user at a terminal would.
// The test plays the terminal: it answers cursor position requests and
// keeps track of where its cursor is.
#ifndef CHESSBOARD_TESTS_RUN_IN_TERMINAL_H
#define CHESSBOARD_TESTS_RUN_IN_TERMINAL_H

#include <chrono>
#include <string>
#include <vector>

// How the played terminal draws the full block and answers requests for
// its cursor's position (ESC [ 6 n).
struct PlayedTerminal {
    std::string block = "█";  // the full block in the terminal's charset
    int block_columns = 1;     // how far the cursor moves for it: 2, 1 or 0
    bool answers = true;       // false: it never answers
};

enum class Output { kTerminal, kPipe };

struct TerminalRun {
    std::vector<std::string> environment;  // NAME=VALUE, in place of this process's locale and TERM
    std::string keys;                      // typed once the prompt has come out
    Output output = Output::kTerminal;     // where standard output goes
    std::string stdin_path;                // standard input from this file, not the terminal
    std::string typed_ahead;               // typed before the program starts
    PlayedTerminal terminal;
};

struct TerminalSession {
    std::string screen;            // every byte the terminal received, echo included
    std::string piped;             // standard output, where it is a pipe
    int status = -1;               // exit status; -1 when the program did not exit
    std::vector<int> line_widths;  // how many columns each finished line took
    std::chrono::milliseconds until_prompt{0};  // from the start until the prompt came out
};

// Starts the program in a new terminal, waits until the prompt has come
// out, types the keys and reads until the program ends.
TerminalSession RunInTerminal(const TerminalRun& run);
inline TerminalSession RunInTerminal(const std::vector<std::string>& environment, const std::string& keys,
                                     Output output = Output::kTerminal) {
    TerminalRun run;
    run.environment = environment;
    run.keys = keys;
    run.output = output;
    return RunInTerminal(run);
}

struct Interruption {
    int signal = 0;                 // the signal that ended the program, or 0
    bool settings_restored = false; // the terminal's settings are as they were before the program
};

// Starts the program at a terminal that never answers and, while the
// program waits for the answer, sends it `signal`: SIGINT is typed as
// Ctrl-C, others are sent with kill.
Interruption InterruptWhileAsking(const std::vector<std::string>& environment, int signal);

#endif
