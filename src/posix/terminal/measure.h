// How wide a terminal really draws a character, measured by the terminal
// itself: C libraries cannot tell, since many terminals can be set to draw
// East Asian ambiguous-width characters, the full block among them, two
// columns wide.
#ifndef CHESSBOARD_POSIX_TERMINAL_MEASURE_H
#define CHESSBOARD_POSIX_TERMINAL_MEASURE_H

#include <cstddef>

#include "posix/colours.h"
#include "posix/terminal/replies.h"

// What is asked: the columns that `glyph` (in the terminal's charset; none
// where `glyph_size` is 0) moves the cursor, and, if `colours`, the
// terminal's colours (their answers end up in the replies).
struct Measurement {
    const char* glyph;
    std::size_t glyph_size;
    bool colours;
};

constexpr std::size_t kMaxGlyph = 32;
constexpr std::size_t kQuestionSize = kColourQuestionsSize + 2 * kMaxGlyph + 64;

// Writes the question into `question` (a glyph of at most kMaxGlyph bytes)
// and returns its length. The colour questions if `colours`, the glyph
// between two position requests (if there is one: the cursor saved first
// and put back after, two spaces over the glyph, and the cursor back
// again, saved once more for terminals that restore a position only once),
// and last the attributes request, which ends the answers. `replies` is
// told what is due.
std::size_t Question(const Measurement& what, bool colours, TerminalReplies& replies, char (&question)[kQuestionSize]);

constexpr int kAskAgain = -2;

// What the answers to the question tell, once every one has come: the
// glyph's advance (0, 1 or 2 columns), -1 if that cannot be told, or
// kAskAgain: a terminal holds its cursor in the last column until the next
// character, so too near the right edge of a window `columns` wide, the
// glyph would wrap, and it is measured again wherever the cursor is then
// (once).
int AdvanceFrom(const TerminalReplies& replies, int columns, bool asked_again);

#endif
