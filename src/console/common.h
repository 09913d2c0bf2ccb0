// What the platforms' consoles share: text on a standard stream that is no
// console (a file, a pipe, or a terminal, which takes the bytes as they
// are).
#ifndef CHESSBOARD_CONSOLE_COMMON_H
#define CHESSBOARD_CONSOLE_COMMON_H

#include <cstdio>

// Writes `text` to `stream` and flushes it; 0 or an errno value.
int PrintToStream(const char* text, std::FILE* stream);

#endif
