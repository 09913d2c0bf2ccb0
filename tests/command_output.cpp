/*
 * Drains a child shell's pipe to its end before reaping the child.
 */
#include "command_output.h"

#include <cstdio>
#include <stdexcept>

std::string CommandOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[4096];
    // Appending by count keeps NUL bytes; a read of zero, at end or error, stops the loop.
    for (std::size_t size; (size = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, size);
    pclose(pipe);
    return output;
}
