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

// Writes `glyph` (in the terminal's charset) to the terminal on standard
// output with `write_out`, between two cursor position requests, then wipes
// it out and puts the cursor back; in the same write, where `ask_colours`,
// asks for the terminal's colours (ColourQuestions), whose answers end up
// in `replies.colours()`. Returns how many columns the cursor moved (0, 1
// or 2), or -1 where that cannot be told (no glyph, size 0, included): the
// answers do not come within about a second, the terminal cannot be read,
// the program runs in the background, or the answers make no sense. A
// cursor too near the right edge, where the glyph would wrap, is measured
// again at the start of the next line.
//
// While it waits, echo and line editing are off (guard-posix.h), and the
// keys typed meanwhile are edited as the terminal would have (TypedKeys):
// they go to `input`, an end of input included, and are shown afterwards.
// A signal that ends or stops the program takes effect once the answers
// still due have come, within the same second, and the settings are back.
//
// `answers_on_input` comes back true where the answers come on standard
// input: every later read from it must then pass through `replies`, which
// takes out answers that come too late.
int MeasureAdvance(const char* glyph,
                   std::size_t size,
                   bool ask_colours,
                   WriteOut write_out,
                   TerminalReplies& replies,
                   InputBuffer& input,
                   bool& answers_on_input);

#endif
