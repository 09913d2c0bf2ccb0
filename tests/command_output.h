// What a shell command writes to its standard output.
#ifndef CHESSBOARD_TESTS_COMMAND_OUTPUT_H
#define CHESSBOARD_TESTS_COMMAND_OUTPUT_H

#include <string>

// Runs `command` with /bin/sh and returns all it wrote; throws where it
// cannot be started.
std::string CommandOutput(const std::string& command);

#endif
