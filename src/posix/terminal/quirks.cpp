#include "posix/terminal/quirks.h"

#include <cstring>

namespace {

// Over ssh, the answers cross the link twice: up to about a second each way.
constexpr Milliseconds kPatienceOverSsh = 3000;

// TERM's family: its name up to the first '-' ("eterm" for "eterm-color").
bool InFamily(const char* term, const char* family) {
    const std::size_t size = std::strlen(family);
    return std::strncmp(term, family, size) == 0 && (term[size] == '\0' || term[size] == '-');
}

// The rows, by TERM: its family, or its whole name where `whole`.
struct Row {
    const char* family;
    bool whole;
    TerminalWays ways;
};

constexpr TerminalWays kXterm{};

constexpr Row kRows[] = {
    // The Linux console takes no window colours (it would print OSC 10),
    // and makes the light colours bold.
    {"linux", false, kXterm.NoPalette().TextColoured().EightColours()},
    // Emacs's term and ansi-term answer positions but not the attributes
    // request, print the OSC strings they do not know, and have 8 colours.
    {"eterm", false, kXterm.NeverAnswers().TextColoured().EightColours().PrintsUnknown()},
    // dvtm never answers the attributes request; its own "dvtm" has 8
    // colours and ignores the light ones (SGR 90-97).
    {"dvtm", true, kXterm.NeverAnswers().TextColoured().EightColours()},
    {"dvtm", false, kXterm.NeverAnswers().TextColoured()},
};

}  // namespace

TerminalWays WaysOf(const TerminalEnvironment& environment) {
    TerminalWays ways;
    const char* const term = environment.term != nullptr ? environment.term : "";
    for (const Row& row : kRows) {
        if (row.whole ? std::strcmp(term, row.family) == 0 : InFamily(term, row.family)) {
            ways = row.ways;
            break;
        }
    }
    // GNU screen would pass on the background alone, leaving the text black
    // on black, and answers colour questions late, after the outer
    // terminal: the text is coloured, unasked. Konsole answers but takes
    // no window colours: the text is coloured, in its own shade. tmux
    // takes them for the pane but answers no colour question: nothing to ask.
    if (environment.screen) ways = ways.TextColoured().NoPalette();
    if (environment.konsole) ways = ways.TextColoured();
    if (environment.tmux) {
        ways = ways.NoPalette();
        ways.window = WindowColours::kTakenUnasked;
    }
    if (environment.ssh) ways.patience = kPatienceOverSsh;
    return ways;
}
