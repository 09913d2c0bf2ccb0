// The program at a terminal: the menu is shown before it waits, GBK text
// reaches the terminal in its own charset, each filled square as wide as
// the terminal measures it, and `color` becomes escape sequences written
// between the menu and the board.
#include <gtest/gtest.h>

#include <signal.h>

#include <ostream>
#include <string>
#include <vector>

#include "expected.h"
#include "run_in_terminal.h"

namespace {

using expected::Colour;
using expected::Probe;
using expected::WithCrLf;

const std::vector<std::string> kUtf8 = {"LC_ALL=C.UTF-8", "TERM=xterm"};
const std::string kLocales = CHESSBOARD_TEST_LOCPATH;  // made at build time, or empty

// The question to a UTF-8 terminal, then the menu.
std::string Utf8Menu() { return Probe("█") + WithCrLf(expected::Utf8Menu()); }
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
    // A terminal that speaks GBK itself draws the block two columns wide.
    const Case cases[] = {
        {"C", false, Utf8Menu(), Utf8Board()},
        {"zh_CN.GBK", true, Probe(expected::kFilled) + WithCrLf(expected::Menu()), WithCrLf(expected::Board())},
        {"zh_CN.GB2312", true, WithCrLf(expected::Menu()), WithCrLf(expected::Board("??"))},
        {"en_US.ISO-8859-1", true, WithCrLf(expected::Menu(latin1_welcome, std::string(13, '?'))),
         WithCrLf(expected::Board("??"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        if (c.needs_made_locale && kLocales.empty()) continue;
        TerminalRun run;
        run.environment = {std::string("LC_ALL=") + c.locale, "LOCPATH=" + kLocales, "TERM=xterm"};
        run.keys = "2\r";
        if (std::string(c.locale) == "zh_CN.GBK") run.terminal = PlayedTerminal{expected::kFilled, 2, true};
        const TerminalSession session = RunInTerminal(run);
        EXPECT_EQ(session.screen, c.menu + "2\r\n" + c.board);
        EXPECT_EQ(session.status, 0);
    }
    if (kLocales.empty()) GTEST_SKIP() << "no locales could be made here: only the C locale was tried";
}

// Nor is it asked anything.
TEST(TerminalTest, DumbTerminalGetsNoColour) {
    const TerminalSession session = RunInTerminal({"LC_ALL=C.UTF-8", "TERM=dumb"}, "1\r");
    EXPECT_EQ(session.screen, WithCrLf(expected::Utf8Menu()) + "1\r\n" + Utf8Board());
    EXPECT_EQ(session.status, 0);
}

// Ctrl-D at the prompt ends the input; the line end still reaches the screen.
TEST(TerminalTest, EndOfInputAtThePrompt) {
    const TerminalSession session = RunInTerminal(kUtf8, "\x04");
    EXPECT_EQ(session.screen, Utf8Menu() + "\r\n");
    EXPECT_EQ(session.status, 1);
}

// Whatever standard output has pending reaches the screen before a message
// on standard error: the line end comes first. The terminal is asked on
// the controlling terminal, since standard input is not one.
TEST(TerminalTest, ReadErrorFollowsTheLineEnd) {
    TerminalRun run;
    run.environment = kUtf8;
    run.stdin_path = "/";
    const TerminalSession session = RunInTerminal(run);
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

// Terminals draw the full block in different widths, whatever the C
// library says: CJK-configured ones two columns wide, most others one, and
// some not at all. The terminal itself is asked, and every board row is 16
// columns in each.
struct Played {
    const char* name;
    const char* locale;
    PlayedTerminal terminal;
    std::string filled;  // what each filled square becomes
};

void PrintTo(const Played& played, std::ostream* os) { *os << played.name; }

class PlayedTerminalTest : public testing::TestWithParam<Played> {};

TEST_P(PlayedTerminalTest, EveryBoardRowIsSixteenColumns) {
    const Played& played = GetParam();
    if (std::string(played.locale) != "C.UTF-8" && kLocales.empty()) GTEST_SKIP() << "no locales could be made here";
    TerminalRun run;
    run.environment = {std::string("LC_ALL=") + played.locale, "LOCPATH=" + kLocales, "TERM=xterm"};
    run.keys = "2\r";
    run.terminal = played.terminal;
    const TerminalSession session = RunInTerminal(run);
    const std::string board = WithCrLf(expected::Board(played.filled));
    ASSERT_GE(session.screen.size(), board.size());
    EXPECT_EQ(session.screen.substr(session.screen.size() - board.size()), board);
    ASSERT_GE(session.line_widths.size(), 8u);
    for (std::size_t row = session.line_widths.size() - 8; row < session.line_widths.size(); ++row) {
        EXPECT_EQ(session.line_widths[row], 16) << "row " << row;
    }
    EXPECT_EQ(session.status, 0);
    // A terminal that never answers is given about a second.
    EXPECT_LT(session.until_prompt.count(), 3000);
}

INSTANTIATE_TEST_SUITE_P(
    , PlayedTerminalTest,
    testing::Values(Played{"BlockTwoColumns", "C.UTF-8", PlayedTerminal{"█", 2, true}, "█"},
                    Played{"BlockOneColumn", "C.UTF-8", PlayedTerminal{"█", 1, true}, "██"},
                    Played{"BlockNotDrawn", "C.UTF-8", PlayedTerminal{"█", 0, true}, "??"},
                    Played{"NeverAnswers", "C.UTF-8", PlayedTerminal{"█", 1, false}, "██"},
                    Played{"GbkBlockOneColumn", "zh_CN.GBK", PlayedTerminal{expected::kFilled, 1, true},
                           expected::kFilled + expected::kFilled}),
    [](const testing::TestParamInfo<Played>& param) { return std::string(param.param.name); });

// Keys typed before the program asks the terminal reach the menu.
TEST(TerminalTest, KeysTypedAheadAreKept) {
    TerminalRun run;
    run.environment = kUtf8;
    run.typed_ahead = "6\r";
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.screen, "6\r\n" + Utf8Menu() + WithCrLf(expected::Farewell()));
    EXPECT_EQ(session.status, 0);
}

// However the program is ended while it waits for the terminal's answer,
// the terminal gets its echo and line editing back.
TEST(TerminalTest, SettingsAreRestoredWhenASignalEndsTheWait) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const Interruption interruption = InterruptWhileAsking(kUtf8, signal);
        EXPECT_EQ(interruption.signal, signal);
        EXPECT_TRUE(interruption.settings_restored);
    }
}

}  // namespace
