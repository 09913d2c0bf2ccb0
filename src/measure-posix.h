// How wide a terminal really draws a character, measured by the terminal
// itself: C libraries cannot tell, since many terminals can be set to draw
// East Asian ambiguous-width characters, the full block among them, two
// columns wide.
#ifndef CHESSBOARD_MEASURE_POSIX_H
#define CHESSBOARD_MEASURE_POSIX_H

#include <cstddef>

#include "terminal-posix.h"

// Writes `size` bytes to standard output; false where that failed.
using WriteOut = bool (*)(const char* bytes, std::size_t size);

// Writes `glyph` (in the terminal's charset) to the terminal on standard
// output with `write_out`, between two cursor position requests, then wipes
// it out and puts the cursor back. Returns how many columns the cursor moved (0, 1 or 2),
// or -1 where that cannot be told: the answers do not come within about a
// second, the terminal cannot be read, or the program runs in the
// background.
//
// The answers are read with echo and line editing off for just that long;
// the terminal's settings are restored on every path, a signal that ends
// the program included. Keys typed meanwhile at standard input end up in
// `replies.keys()` when `keys_are_input` comes back true.
int MeasureAdvance(const char* glyph, std::size_t size, WriteOut write_out, TerminalReplies& replies,
                   bool& keys_are_input);

#endif
