// POSIX systems have no `color` command, and a shell would only complain
// about it on standard error, so no command is carried out.
#include "platform.h"

void platform::OpenConsole() {}

int platform::RunCommand(const char*) { return -1; }
