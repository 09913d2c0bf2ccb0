#include "spawn.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace {

// What a test's programs take from this process: where programs, temporary
// files and Wine's prefix are.
const char* const kInherited[] = {"PATH", "TMPDIR", "WINEPREFIX", "WINEDEBUG", "WINESERVER"};

// Pointers into `words`, ended by a null pointer, as exec takes them.
std::vector<char*> Pointers(const std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (const std::string& word : words) pointers.push_back(const_cast<char*>(word.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// The name of a NAME=VALUE entry, with its "=".
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=') + 1); }

}  // namespace

std::vector<std::string> TestEnvironment(const std::vector<std::string>& own) {
    std::vector<std::string> environment;
    for (const char* name : kInherited) {
        const char* value = std::getenv(name);
        if (value != nullptr) environment.push_back(std::string(name) + "=" + value);
    }
    // Each name once, as last given: the C library would read the first.
    for (const std::string& entry : own) {
        const std::string name = NameOf(entry);
        environment.erase(std::remove_if(environment.begin(),
                                         environment.end(),
                                         [&](const std::string& earlier) { return NameOf(earlier) == name; }),
                          environment.end());
        environment.push_back(entry);
    }
    return environment;
}

pid_t Spawn(const std::vector<std::string>& command,
            const std::vector<std::string>& own,
            const posix_spawn_file_actions_t* actions) {
    const std::vector<std::string> environment = TestEnvironment(own);
    std::vector<char*> argv = Pointers(command), envp = Pointers(environment);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -1;
}

void Execute(const std::string& path, const std::vector<std::string>& arguments, const std::vector<std::string>& own) {
    const std::vector<std::string> environment = TestEnvironment(own);
    std::vector<char*> argv = Pointers(arguments), envp = Pointers(environment);
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
}
