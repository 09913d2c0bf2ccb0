// Starting another program from a test.
#ifndef CHESSBOARD_TESTS_SPAWN_H
#define CHESSBOARD_TESTS_SPAWN_H

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

// Starts `command` (its first word looked for on PATH where it has no
// slash) with this process's environment, where `environment` (NAME=VALUE)
// takes the place of what it names, with the file `actions` given, and
// with the default action for SIGPIPE whatever this process does with it.
// Its process, or -1 where it cannot start.
pid_t Spawn(const std::vector<std::string>& command,
            const std::vector<std::string>& environment = {},
            const posix_spawn_file_actions_t* actions = nullptr);

#endif
