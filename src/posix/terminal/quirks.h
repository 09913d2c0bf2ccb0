// What the program knows of a terminal before it asks anything, told from
// the environment the shell hands in: one table, a row for each terminal
// whose ways differ from xterm's, which is what every other terminal is
// taken for. Each row says what the terminal answers, what it prints of
// what it does not know, what it does with the window's colours, how many
// colours it has, and how long its answers may take.
#ifndef CHESSBOARD_POSIX_TERMINAL_QUIRKS_H
#define CHESSBOARD_POSIX_TERMINAL_QUIRKS_H

#include "posix/terminal/loop.h"

// The environment, as the shell reads it: TERM; whether GNU screen (STY),
// Konsole (KONSOLE_VERSION) or tmux (TMUX) set theirs; and whether the
// program runs over ssh (SSH_CONNECTION, SSH_CLIENT or SSH_TTY).
struct TerminalEnvironment {
    const char* term;
    bool screen, konsole, tmux;
    bool ssh = false;
};

// Whether a terminal takes the window's colours (OSC 10 and 11):
// - kAsAnswered: if it answers for its text colour, it takes them; ask.
// - kTakenUnasked: it takes them but answers no colour question: nothing
//   to ask.
// - kLeft: it would take them wrongly, or print them: the text alone is
//   coloured.
enum class WindowColours { kAsAnswered, kTakenUnasked, kLeft };

struct TerminalWays {
    bool answers = true;  // false: it never answers the attributes request, so nothing is asked
    bool palette = true;  // it is asked its palette, to colour in its own shade
    WindowColours window = WindowColours::kAsAnswered;
    bool sixteen_colours = true;   // false: 8, the light ones made bold (SGR 1)
    bool prints_unknown = false;   // it prints escape sequences it does not know: only SGR goes out
    Milliseconds patience = 1000;  // for every answer, counted from the question

    // The table's words, each a change to xterm's ways.
    constexpr TerminalWays NeverAnswers() const {
        TerminalWays ways = *this;
        ways.answers = ways.palette = false;
        return ways;
    }
    constexpr TerminalWays TextColoured() const {  // not the window
        TerminalWays ways = *this;
        ways.window = WindowColours::kLeft;
        return ways;
    }
    constexpr TerminalWays EightColours() const {
        TerminalWays ways = *this;
        ways.sixteen_colours = false;
        return ways;
    }
    constexpr TerminalWays PrintsUnknown() const {
        TerminalWays ways = *this;
        ways.prints_unknown = true;
        return ways;
    }
    constexpr TerminalWays NoPalette() const {
        TerminalWays ways = *this;
        ways.palette = false;
        return ways;
    }
};

TerminalWays WaysOf(const TerminalEnvironment& environment);

#endif
