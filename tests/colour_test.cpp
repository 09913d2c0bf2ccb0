// The colours in the terminal's own shade, as each kind of terminal answers
// for them, and the wait for the answers that a board needs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "expected.h"
#include "named.h"
#include "run_in_terminal.h"
#include "terminal_cases.h"

namespace {

using expected::Colour;

// `color` in the terminal's own shade, for the whole window where the
// terminal takes that: the played terminal answers as xterm, st and mlterm
// do (every colour), as urxvt does (the palette, each answer ended by a
// bare ESC), as GNU screen does (the background, passed on from the outer
// terminal after its own answers), as Konsole does (every colour, though it
// takes none), or not at all.
struct ColourCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> answers;  // question ("10", "4;12" ...) and colour
    std::vector<std::string> environment = {};                 // besides kUtf8
    std::string colour = "";                                   // what is written before the board for 3
    bool bare_escape_ends_strings = false;                     // as urxvt ends its answers
    bool asked = true;                                         // whether the colours are asked
    int colours_after_ms = 0;                                  // as GNU screen passes them on

    ColourCase& With(std::vector<std::string> variables) { return environment = std::move(variables), *this; }
    ColourCase& EndingStringsWithABareEscape() { return bare_escape_ends_strings = true, *this; }
    ColourCase& Unasked() { return asked = false, *this; }
    ColourCase& ColoursAfter(int ms) { return colours_after_ms = ms, *this; }
    ColourCase& Writes(std::string sequences) { return colour = std::move(sequences), *this; }
};
void PrintTo(const ColourCase& row, std::ostream* out) { *out << row.name; }

ColourCase Answering(const char* name, std::vector<std::pair<std::string, std::string>> answers) {
    return ColourCase{name, std::move(answers)};
}

class ColourTest : public testing::TestWithParam<ColourCase> {};

TEST_P(ColourTest, BlueInTheTerminalsOwnShade) {
    const ColourCase& c = GetParam();
    TerminalRun run;
    run.environment = kUtf8;
    run.environment.insert(run.environment.end(), c.environment.begin(), c.environment.end());
    run.keys = "3\r";
    run.terminal.colours = c.answers;
    run.terminal.bare_escape_ends_strings = c.bare_escape_ends_strings;
    run.terminal.colours_after_ms = c.colours_after_ms;
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.drawn, kUtf8Menu + "3\n" + kUtf8Board);
    EXPECT_EQ(session.colours, c.colour);
    EXPECT_EQ(session.colour_questions > 0, c.asked);
    EXPECT_EQ(session.status, 0);
    EXPECT_EQ(session.left_for_shell, "");
}

const std::vector<std::pair<std::string, std::string>> kXtermColours = {{"10", "rgb:0000/0000/0000"},
                                                                        {"11", "rgb:ffff/ffff/ffff"},
                                                                        {"4;11", "rgb:ffff/ffff/0000"},
                                                                        {"4;12", "rgb:5c5c/5c5c/ffff"},
                                                                        {"4;9", "rgb:ffff/0000/0000"},
                                                                        {"4;13", "rgb:ffff/0000/ffff"}};
const std::string kOwnBlueWindow = "\x1B]10;rgb:5c5c/5c5c/ffff\x1B\\\x1B]11;rgb:00/00/00\x1B\\";

INSTANTIATE_TEST_SUITE_P(
    ,
    ColourTest,
    testing::Values(
        // The text is coloured too, on the window's background: zutty
        // answers for its colours but sets none for the window.
        // After the board, the text goes back to the window's colours.
        Answering("AnswersAll", kXtermColours).Writes(kOwnBlueWindow + "\x1B[94;49m\x1B[39;49m"),
        Answering("AnswersAllTrueColour", kXtermColours)
            .With({"COLORTERM=truecolor"})
            .Writes(kOwnBlueWindow + "\x1B[38;2;92;92;255;49m\x1B[39;49m"),
        Answering("UrxvtPaletteOnly", {{"4;12", "rgb:5c5c/5c5c/ffff"}})
            .EndingStringsWithABareEscape()
            .Writes(kOwnBlueWindow + "\x1B[94;40m"),
        Answering("UrxvtPaletteOnlyTrueColour", {{"4;12", "rgb:5c5c/5c5c/ffff"}})
            .With({"COLORTERM=truecolor"})
            .EndingStringsWithABareEscape()
            .Writes(kOwnBlueWindow + "\x1B[38;2;92;92;255;48;2;0;0;0m"),
        Answering("AnswersNone", {}).Writes(Colour("00/00/ff", "94;40")),
        // GNU screen passes the outer terminal's answer on after its own,
        // a while later: it is not asked.
        Answering("GnuScreen", {{"11", "rgb:ffff/ffff/ffff"}})
            .With({"STY=1.pts-0.host"})
            .Unasked()
            .ColoursAfter(300)
            .Writes("\x1B[94;40m"),
        Answering("BackgroundOnly", {{"11", "rgb:ffff/ffff/ffff"}}).Writes("\x1B[94;40m"),
        // Konsole answers for every colour, but takes none for the window:
        // its palette is asked, so that 24-bit text is in its own shade.
        Answering("Konsole", kXtermColours).With({"KONSOLE_VERSION=221203"}).Writes("\x1B[94;40m"),
        Answering("KonsoleTrueColour", kXtermColours)
            .With({"KONSOLE_VERSION=221203", "COLORTERM=truecolor"})
            .Writes("\x1B[38;2;92;92;255;48;2;0;0;0m"),
        // 8 colours: the light ones bold.
        Answering("LinuxConsole", {}).With({"TERM=linux"}).Unasked().Writes("\x1B[1;34;40m"),
        Answering("Dvtm", kXtermColours).With({"TERM=dvtm"}).Unasked().Writes("\x1B[1;34;40m"),
        // Emacs's term prints the escape sequences it does not know: SGR alone.
        Answering("EmacsTerm", kXtermColours).With({"TERM=eterm-color"}).Unasked().Writes("\x1B[1;34;40m"),
        // tmux answers no colour question, but takes the window's colours
        // for the pane: one shade, as where the terminal answered.
        Answering("Tmux", {})
            .With({"TMUX=/tmp/tmux-0/default,1,0"})
            .Unasked()
            .Writes(Colour("00/00/ff", "39;49") + "\x1B[39;49m")),
    ByName());

// A choice typed before the answers have come waits for them: the board is
// in the terminal's own shade, each square one block where the terminal
// draws it two columns wide, and the keys typed right behind the last
// answer are left for the shell, since the program reads no further.
TEST(TerminalTest, AChoiceTypedBeforeTheAnswersWaitsForThem) {
    TerminalRun run;
    run.environment = kUtf8;
    run.keys = "3\r";
    run.keys_before_answers = true;
    run.terminal.answers_after_ms = 200;
    run.terminal.block_columns = 2;
    run.terminal.colours = kXtermColours;
    run.terminal.after_attributes = "ls\r";
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.drawn, kUtf8Menu + "3\n" + WithoutTrailingBlanks(expected::Board("█")));
    EXPECT_EQ(session.colours, kOwnBlueWindow + "\x1B[94;49m\x1B[39;49m");
    EXPECT_EQ(session.status, 0);
    EXPECT_EQ(session.left_for_shell, "ls\n");
}

// Where the charset has no full block, nothing is measured: the board waits
// for no answer beyond those the terminal gives at once.
TEST(TerminalTest, NoWaitWhereNothingIsMeasured) {
    if (kLocales.empty()) GTEST_SKIP() << CHESSBOARD_NO_LOCALES;
    for (const char* locale : {"zh_CN.GB2312", "en_US.ISO-8859-1"}) {
        SCOPED_TRACE(locale);
        TerminalRun run;
        run.environment = {std::string("LC_ALL=") + locale, "LOCPATH=" + kLocales, "TERM=xterm"};
        run.keys = "1\r";
        const TerminalSession session = RunInTerminal(run);
        EXPECT_EQ(session.status, 0);
        EXPECT_LT(session.until_end.count(), 600);  // the patience is a second
    }
}

}  // namespace
