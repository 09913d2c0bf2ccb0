// `color` on a terminal: the console's colour, as the terminal itself draws
// it if it says how, for the whole window if it can take it.
#ifndef CHESSBOARD_POSIX_TERMINAL_COLOURS_H
#define CHESSBOARD_POSIX_TERMINAL_COLOURS_H

#include <cstddef>

#include "posix/terminal/quirks.h"

// What a terminal answered about its colours: its default text colour (OSC
// 10) and background (OSC 11), and its palette (OSC 4), each colour as the
// terminal wrote it ("rgb:5c5c/5c5c/ffff"), or empty.
struct ColourAnswers {
    static constexpr std::size_t kMaxName = 32;
    bool foreground, background;
    char palette[16][kMaxName];
};

// The terminal's palette index (as OSC 4 numbers it) of the console's
// colour `digit` (as `color` numbers them).
int PaletteIndexOf(char digit);

// Room for the escape sequences of any `color` command line.
constexpr std::size_t kColourSequencesSize = 128;

// What is known of a terminal's colours: what it answered, whether it
// takes 24-bit colours, what it does with the window's, and whether it has
// 16 colours or 8.
struct TerminalColours {
    const ColourAnswers& answers;
    bool truecolor;
    WindowColours window;
    bool sixteen_colours = true;
};

// Writes into `sequences` what carries out a `color X` command line on a
// terminal: text colour X, on black, in the terminal's own palette colour
// if it answered it, otherwise the console's.
// - The terminal takes the window's colours (it answered for its text
//   colour, or kTakenUnasked): the window's default colours (OSC 10 and 11)
//   become it, so that all the window, earlier text included, is one
//   shade, and the text that follows gets the colour too, on the window's
//   background (SGR 49), for a terminal that answers but sets nothing;
//   unless the terminal did not say its palette colour (tmux), where only
//   24-bit text would be the window's shade: otherwise the text takes the
//   window's colour (SGR 39).
// - It answered nothing of the kind: the window's colours are set all the
//   same (some terminals take them unasked), and the text that follows
//   gets the colour on black.
// - kLeft, or it answered for its background alone: the text alone.
// The text's colour is 24-bit if `truecolor`, otherwise one of the 16
// colours that every colour terminal knows (SGR 90-97), or where it has
// 8, the bold form of one of them (SGR 1;30-37).
// False, with nothing written, for any other command line, and for black,
// which `color` refuses on black.
bool ColourSequences(const char* command_line,
                     const TerminalColours& terminal,
                     char (&sequences)[kColourSequencesSize]);

// Whether those sequences make the window's colours the text's, which the
// terminal takes: what follows then goes back to the window's (SGR 39;49).
bool ColoursTheWindow(const TerminalColours& terminal);

#endif
