// The program at a terminal: the menu is shown before it waits, GBK text is
// decoded where the terminal does not speak GBK, and `color` becomes escape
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

// The terminal shows the full block one column wide, so each filled square
// is two of them.
std::string Utf8Menu() { return WithCrLf(expected::Menu("***欢迎绘制国家象棋棋盘***", "请输入数字代表你想要的颜色")); }
std::string Utf8Board() { return WithCrLf(expected::Board("██")); }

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

INSTANTIATE_TEST_SUITE_P(
    , TerminalChoiceTest,
    testing::Values(Choice{"Yellow", "1", Colour("ff/ff/00", "255;255;0"), Utf8Board()},
                    Choice{"White", "2", "", Utf8Board()},
                    Choice{"Blue", "3", Colour("00/00/ff", "0;0;255"), Utf8Board()},
                    Choice{"Red", "4", Colour("ff/00/00", "255;0;0"), Utf8Board()},
                    Choice{"Purple", "5", Colour("ff/00/ff", "255;0;255"), Utf8Board()},
                    Choice{"Goodbye", "6", "", WithCrLf(expected::Farewell())}),
    [](const testing::TestParamInfo<Choice>& param) { return std::string(param.param.name); });

// A C locale says nothing of the terminal's encoding or widths: it is taken
// for UTF-8, with the full block one column wide.
TEST(TerminalTest, CLocaleIsTakenForUtf8) {
    const TerminalSession session = RunInTerminal({"LC_ALL=C", "TERM=xterm"}, "1\r");
    EXPECT_EQ(session.screen, Utf8Menu() + "1\r\n" + Colour("ff/ff/00", "255;255;0") + Utf8Board());
}

TEST(TerminalTest, GbkTerminalGetsTheBytesUnchanged) {
    if (std::string(CHESSBOARD_GBK_LOCPATH).empty()) GTEST_SKIP() << "no GBK locale could be made here";
    const TerminalSession session =
        RunInTerminal({"LC_ALL=zh_CN.GBK", "LOCPATH=" CHESSBOARD_GBK_LOCPATH, "TERM=xterm"}, "3\r");
    EXPECT_EQ(session.screen, WithCrLf(expected::Menu()) + "3\r\n" + Colour("00/00/ff", "0;0;255") +
                                  WithCrLf(expected::Board()));
    EXPECT_EQ(session.status, 0);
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

}  // namespace
