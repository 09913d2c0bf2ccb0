// How wide a terminal really draws a character, measured by the terminal
// itself: C libraries cannot tell, since many terminals can be set to draw
// East Asian ambiguous-width characters, the full block among them, two
// columns wide.
#ifndef CHESSBOARD_MEASURE_POSIX_H
#define CHESSBOARD_MEASURE_POSIX_H

#include <cstddef>

#include "buffers.h"
#include "keys-posix.h"
#include "replies-posix.h"

// The terminal on standard output, as the program asks it: how it is
// written to, what takes its answers out of what it sends, and where the
// keys typed meanwhile go.
struct TerminalLink {
    Writer write;
    TerminalReplies& replies;
    InputBuffer& input;
};

// What is asked: the columns that `glyph` (in the terminal's charset; none
// where `glyph_size` is 0) moves the cursor, and, if `colours`, the
// terminal's colours (their answers end up in the replies).
struct Measurement {
    const char* glyph;
    std::size_t glyph_size;
    bool colours;
};

struct Measured {
    int advance;            // 0, 1 or 2 columns; -1 if that cannot be told
    bool answers_on_input;  // every later read of standard input must go through the replies
};

// Asks, and waits for the answers at most about a second. Echo and line
// editing are off meanwhile (guard-posix.h); the keys typed are edited as
// the terminal would have (TypedKeys), kept for the input and shown once
// the settings are back. A signal that ends or stops the program takes
// effect once the answers still due are in. A cursor too near the right
// edge is measured again at the start of the next line. No advance if the
// terminal cannot be read, the program runs in the background, or the
// answers make no sense.
Measured MeasureAdvance(const Measurement& what, TerminalLink& terminal);

#endif
