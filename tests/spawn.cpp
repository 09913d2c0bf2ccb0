/*
 * Builds the argument and environment arrays for posix_spawnp from the caller's strings, letting
 * the caller's entries replace inherited ones, and starts the child with SIGPIPE at its default
 * action.
 */
#include "spawn.h"

#include <signal.h>

extern char** environ;

namespace {

// Whether `entry` (NAME=VALUE) sets a name that `environment` sets too:
// the C library would read the first of two entries of a name.
bool Overridden(const std::string& entry, const std::vector<std::string>& environment) {
    // The name keeps its '=', so that HOME= does not match an entry for HOMEDIR=.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    for (const std::string& own : environment) {
        if (own.compare(0, name.size(), name) == 0) return true;
    }
    return false;
}

}  // namespace

pid_t Spawn(const std::vector<std::string>& command,
            const std::vector<std::string>& environment,
            const posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv, envp;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!Overridden(*entry, environment)) envp.push_back(*entry);
    }
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t default_signals;
    sigemptyset(&default_signals);
    // An ignored signal stays ignored across exec, so without this a child started after SIGPIPE
    // was ignored here would inherit that.
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    // posix_spawnp returns the error number itself, and 0 on success.
    return error == 0 ? pid : -1;
}
