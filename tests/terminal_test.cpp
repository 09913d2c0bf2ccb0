// The program at a terminal: the menu is shown before it waits, GBK text
// reaches the terminal in its own charset, and `color` becomes escape
// sequences written between the menu and the board.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "expected.h"
#include "run_in_terminal.h"

namespace {

using expected::Colour;
using expected::WithCrLf;

const std::vector<std::string> kUtf8 = {"LC_ALL=C.UTF-8", "TERM=xterm"};
const std::string kLocales = CHESSBOARD_TEST_LOCPATH;  // made at build time, or empty

std::string Utf8Menu() { return WithCrLf(expected::Utf8Menu()); }
std::string Utf8Board() { return WithCrLf(expected::Utf8Board()); }

struct Choice {
    const char* name;
    const char* key;
    std::string colour;  // the sequences written before the board
    std::string action;  // what follows them
};

void PrintTo(const Choice& choice, std::ostream* os) { *os << choice.name; }

class TerminalChoiceTest : public testing::TestWithParam<Choice> {};

TEST_P(TerminalChoiceTest, ColoursThenDraws) {
    const Choice& choice = GetParam();
    const TerminalSession session = RunInTerminal(kUtf8, std::string(choice.key) + "\r");
    const std::string echo = std::string(choice.key) + "\r\n";
    EXPECT_EQ(session.screen, Utf8Menu() + echo + choice.colour + choice.action);
    EXPECT_EQ(session.status, 0);
}

INSTANTIATE_TEST_SUITE_P(, TerminalChoiceTest,
                         testing::Values(Choice{"Yellow", "1", Colour("ff/ff/00", "93;40"), Utf8Board()},
                                         Choice{"White", "2", "", Utf8Board()},
                                         Choice{"Blue", "3", Colour("00/00/ff", "94;40"), Utf8Board()},
                                         Choice{"Red", "4", Colour("ff/00/00", "91;40"), Utf8Board()},
                                         Choice{"Purple", "5", Colour("ff/00/ff", "95;40"), Utf8Board()},
                                         Choice{"Goodbye", "6", "", WithCrLf(expected::Farewell())}),
                         [](const testing::TestParamInfo<Choice>& param) { return std::string(param.param.name); });

TEST(TerminalTest, TrueColourTerminalGetsTheExactColour) {
    for (const char* colorterm : {"COLORTERM=truecolor", "COLORTERM=24bit"}) {
        SCOPED_TRACE(colorterm);
        const TerminalSession session = RunInTerminal({"LC_ALL=C.UTF-8", "TERM=xterm", colorterm}, "1\r");
        EXPECT_EQ(session.screen,
                  Utf8Menu() + "1\r\n" + Colour("ff/ff/00", "38;2;255;255;0;48;2;0;0;0") + Utf8Board());
    }
}

// Each terminal gets the text in its own charset: "?" for a character that
// it lacks, two of them for a filled square. A C locale says nothing of the
// terminal and is taken for UTF-8.
TEST(TerminalTest, EachCharsetGetsItsOwnBytes) {
    struct Case {
        const char* locale;
        bool needs_made_locale;
        std::string menu, board;
    };
    const std::string latin1_welcome = "***" + std::string(10, '?') + "***";
    const Case cases[] = {
        {"C", false, Utf8Menu(), Utf8Board()},
        {"zh_CN.GBK", true, WithCrLf(expected::Menu()), WithCrLf(expected::Board())},
        {"zh_CN.GB2312", true, WithCrLf(expected::Menu()), WithCrLf(expected::Board("??"))},
        {"en_US.ISO-8859-1", true, WithCrLf(expected::Menu(latin1_welcome, std::string(13, '?'))),
         WithCrLf(expected::Board("??"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        if (c.needs_made_locale && kLocales.empty()) continue;
        const TerminalSession session =
            RunInTerminal({std::string("LC_ALL=") + c.locale, "LOCPATH=" + kLocales, "TERM=xterm"}, "2\r");
        EXPECT_EQ(session.screen, c.menu + "2\r\n" + c.board);
        EXPECT_EQ(session.status, 0);
    }
    if (kLocales.empty()) GTEST_SKIP() << "no locales could be made here: only the C locale was tried";
}

TEST(TerminalTest, DumbTerminalGetsNoColour) {
    const TerminalSession session = RunInTerminal({"LC_ALL=C.UTF-8", "TERM=dumb"}, "1\r");
    EXPECT_EQ(session.screen, Utf8Menu() + "1\r\n" + Utf8Board());
    EXPECT_EQ(session.status, 0);
}

// Ctrl-D at the prompt ends the input; the line end still reaches the screen.
TEST(TerminalTest, EndOfInputAtThePrompt) {
    const TerminalSession session = RunInTerminal(kUtf8, "\x04");
    EXPECT_EQ(session.screen, Utf8Menu() + "\r\n");
    EXPECT_EQ(session.status, 1);
}

// Whatever standard output has pending reaches the screen before a message
// on standard error: the line end comes first.
TEST(TerminalTest, ReadErrorFollowsTheLineEnd) {
    const TerminalSession session = RunInTerminal(kUtf8, "", Output::kTerminal, "/");
    EXPECT_EQ(session.screen, Utf8Menu() + "\r\nchessboard: read error: Is a directory\r\n");
    EXPECT_EQ(session.status, 1);
}

// Typing at a terminal while the output goes to a pipe (`chessboard | tee
// log`): the menu is in the pipe before the program waits, since the keys
// are only typed once it has arrived. The pipe gets the bytes unchanged.
TEST(TerminalTest, MenuReachesAPipeBeforeTheWait) {
    const TerminalSession session = RunInTerminal(kUtf8, "7\r6\r", Output::kPipe);
    EXPECT_EQ(session.piped, expected::Menu() + expected::Menu() + expected::Farewell());
    EXPECT_EQ(session.screen, "7\r\n6\r\n");
    EXPECT_EQ(session.status, 0);
}

}  // namespace
