// Windows: the console itself shows the program's GBK text (code page 936)
// and cmd.exe carries out `color`.
#include <cstdlib>

#include "platform.h"

void platform::OpenConsole() {}

int platform::RunCommand(const char* command_line) { return std::system(command_line); }
