/*
 * Runs shell commands as child processes, either collecting their standard output through a pipe
 * or checking only their exit status, and waits for the child before returning.
 */
#include "command_output.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "spawn.h"

namespace {

// The exit status of `pid`, or -1 where it did not exit.
int AwaitStatus(pid_t pid) {
    int wait_status = 0;
    if (waitpid(pid, &wait_status, 0) != pid) return -1;
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

}  // namespace

std::string CommandOutput(const std::string& command) {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("cannot open a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy comes before the closes, which take the pipe's own descriptors from the child.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    const pid_t pid = Spawn({"/bin/sh", "-c", command}, {}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);  // so that the reading ends with the command
    std::string output;
    char buffer[4096];
    // Reading comes before waiting: a command that fills the pipe would otherwise block and never
    // exit.
    for (ssize_t size; pid >= 0 && (size = read(ends[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(size));
    close(ends[0]);
    // Thrown only once both ends are closed, so that no descriptor leaks.
    if (pid < 0) throw std::runtime_error("cannot run " + command);
    // Reaps the child; its status is ignored, so a failing command's output is still returned.
    AwaitStatus(pid);
    return output;
}

bool CommandSucceeds(const std::string& command) {
    const pid_t pid = Spawn({"/bin/sh", "-c", command});
    if (pid < 0) throw std::runtime_error("cannot run " + command);
    return AwaitStatus(pid) == 0;
}
