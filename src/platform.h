// The two things the program needs from the system beneath it: a console
// that shows its GBK text, and a command interpreter that knows `color`.
#ifndef CHESSBOARD_PLATFORM_H
#define CHESSBOARD_PLATFORM_H

namespace platform {

// Prepares standard output to act as the program's console. Called once,
// before anything is written.
void OpenConsole();

// Hands a command line to the command interpreter and returns its status:
// 0 for success, anything else for failure.
int RunCommand(const char* command_line);

}  // namespace platform

#endif
