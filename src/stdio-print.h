// Text shown at once on a standard stream that is no console: a file, a
// pipe, or a terminal, which takes bytes as they are. The same on every
// platform.
#ifndef CHESSBOARD_STDIO_PRINT_H
#define CHESSBOARD_STDIO_PRINT_H

#include <cstdio>

// Writes `text` to `stream` and flushes it; 0, or why it could not be
// written (an errno value).
int PrintToStream(const char* text, std::FILE* stream);

#endif
