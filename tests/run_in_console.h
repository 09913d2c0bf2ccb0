// Runs the Windows program in a console of Wine's, which renders into a
// real terminal emulator (tmux), and reads the screen as a user sees it.
#ifndef CHESSBOARD_TESTS_RUN_IN_CONSOLE_H
#define CHESSBOARD_TESTS_RUN_IN_CONSOLE_H

#include <string>
#include <vector>

struct ConsoleScreen {
    std::vector<std::string> lines;  // history included, trailing spaces and blank lines left out
    std::string with_attributes;     // the same, with the escape sequences of the colours
};

// `text` as the screen's lines are compared: trailing spaces and blank
// lines left out.
std::vector<std::string> ScreenLines(const std::string& text);

// Starts the program with LC_ALL=`locale`, which sets Wine's code pages,
// waits for the prompt, types `key` and Enter, and reads the screen once
// the program has ended; its last line is "[exit STATUS]".
ConsoleScreen RunInConsole(const std::string& locale, const std::string& key);

// The same with standard input from the file at `input_path`: nothing is typed.
ConsoleScreen RunInConsoleFromFile(const std::string& locale, const std::string& input_path);

// The same with standard error to the file at `path`, the key typed.
ConsoleScreen RunInConsoleWithErrorsTo(const std::string& locale, const std::string& key, const std::string& path);

// The same with `arguments` (shell words) given to the program: nothing is typed.
ConsoleScreen RunInConsoleWithArguments(const std::string& locale, const std::string& arguments);

#endif
