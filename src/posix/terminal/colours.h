// `color` on a terminal: the console's colour, as the terminal itself draws
// it if it says how, for the whole window if it can take it.
#ifndef CHESSBOARD_POSIX_TERMINAL_COLOURS_H
#define CHESSBOARD_POSIX_TERMINAL_COLOURS_H

#include <cstddef>

// What a terminal answered about its colours: its default text colour (OSC
// 10) and background (OSC 11), and its palette (OSC 4), each colour as the
// terminal wrote it ("rgb:5c5c/5c5c/ffff"), or empty.
struct ColourAnswers {
    static constexpr std::size_t kMaxName = 32;
    bool foreground, background;
    char palette[16][kMaxName];
};

// What the environment says of the terminal, as the shell reads it: TERM,
// and whether GNU screen (STY), Konsole (KONSOLE_VERSION) or tmux (TMUX)
// set theirs.
struct TerminalEnvironment {
    const char* term;
    bool screen, konsole, tmux;
};

// Whether a terminal takes the window's colours (OSC 10 and 11), told from
// its environment:
// - kAsAnswered: if it answers for its text colour, it takes them; ask.
// - kTakenUnasked: tmux (TMUX), which takes them for the pane but answers
//   no colour question: nothing to ask.
// - kLeft: GNU screen (STY), which would pass on the background alone,
//   leaving the text black on black; Konsole (KONSOLE_VERSION), which
//   answers but takes none; the Linux console, which would print them
//   (TERM=linux). The text alone is coloured, and nothing is asked.
enum class WindowColours { kAsAnswered, kTakenUnasked, kLeft };
WindowColours WindowColoursOf(const TerminalEnvironment& environment);

// The terminal's palette index (as OSC 4 numbers it) of the console's
// colour `digit` (as `color` numbers them).
int PaletteIndexOf(char digit);

// Room for the escape sequences of any `color` command line.
constexpr std::size_t kColourSequencesSize = 128;

// What is known of a terminal's colours: what it answered, whether it
// takes 24-bit colours, and what it does with the window's.
struct TerminalColours {
    const ColourAnswers& answers;
    bool truecolor;
    WindowColours window;
};

// Writes into `sequences` what carries out a `color X` command line on a
// terminal: text colour X, on black, in the terminal's own palette colour
// if it answered it, otherwise the console's.
// - The terminal takes the window's colours (it answered for its text
//   colour, or kTakenUnasked): the window's default colours (OSC 10 and 11)
//   become it and the text goes on in the default colours (SGR 39;49), so
//   that all the window, earlier text included, is one shade.
// - It answered nothing of the kind: the window's colours are set all the
//   same (some terminals take them unasked), and the text that follows
//   gets the colour itself (SGR: 24-bit if `truecolor`, otherwise one of
//   the 16 colours that every colour terminal knows).
// - kLeft, or it answered for its background alone: the text alone.
// False, with nothing written, for any other command line, and for black,
// which `color` refuses on black.
bool ColourSequences(const char* command_line,
                     const TerminalColours& terminal,
                     char (&sequences)[kColourSequencesSize]);

#endif
