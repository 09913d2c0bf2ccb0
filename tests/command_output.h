// Running a shell command from a test, in the environment the test sets
// (spawn.h), never the developer's.
#ifndef CHESSBOARD_TESTS_COMMAND_OUTPUT_H
#define CHESSBOARD_TESTS_COMMAND_OUTPUT_H

#include <string>

// Runs `command` with /bin/sh and returns all it wrote; throws where it
// cannot be started.
std::string CommandOutput(const std::string& command);

// Runs `command` with /bin/sh, its output left alone; whether it exited 0.
bool CommandSucceeds(const std::string& command);

#endif
