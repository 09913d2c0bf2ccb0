// Starting another program from a test, in an environment the test sets
// whole: never the developer's terminal, locale or home.
#ifndef CHESSBOARD_TESTS_SPAWN_H
#define CHESSBOARD_TESTS_SPAWN_H

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

// The environment of every program a test starts: `own` (NAME=VALUE), and
// of this process's only what finds programs, temporary files and Wine's
// prefix. Whatever the developer's terminal (TMUX, STY, KONSOLE_VERSION,
// TERM, COLORTERM), locale (LANG, LC_*, LANGUAGE) or home, the program sees
// only what the test gives it. A name given twice has its last value.
std::vector<std::string> TestEnvironment(const std::vector<std::string>& own = {});

// Starts `command` (its first word looked for on PATH where it has no
// slash) in TestEnvironment(`own`), with the file `actions` given, and with
// the default action for SIGPIPE whatever this process does with it. Its
// process, or -1 where it cannot start.
pid_t Spawn(const std::vector<std::string>& command,
            const std::vector<std::string>& own = {},
            const posix_spawn_file_actions_t* actions = nullptr);

// Replaces this process with `path` and `arguments`, in TestEnvironment(`own`).
[[noreturn]] void Execute(const std::string& path,
                          const std::vector<std::string>& arguments,
                          const std::vector<std::string>& own);

#endif
