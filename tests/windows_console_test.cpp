// The Windows program in a console, as a user sees it: Wine's console in
// code page 437 (en_US) and 936 (zh_CN), rendered by a terminal emulator.
// Whatever the code page, the greeting reads in Chinese and the board is
// 16 columns wide.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "expected.h"
#include "run_in_console.h"
#include "translations.h"

namespace {

const char* const kLocales[] = {"en_US.UTF-8", "zh_CN.UTF-8"};

// What the screen shows: the program's output, what was typed, and the
// status that the shell echoes after it.
std::vector<std::string> Screen(const std::string& output) { return ScreenLines(output + "[exit 0]"); }

class WindowsConsoleTest : public testing::TestWithParam<const char*> {};

TEST_P(WindowsConsoleTest, GreetsInChineseAndDrawsTheBoard) {
    const ConsoleScreen screen = RunInConsole(GetParam(), "2");
    EXPECT_EQ(screen.lines, Screen(expected::Utf8Menu() + "2\n" + expected::Utf8Board()));
}

// Standard error elsewhere (`2>file`) changes nothing: the screen is
// standard output's.
TEST_P(WindowsConsoleTest, ErrorsElsewhereLeaveTheScreenAsItIs) {
    const ConsoleScreen screen = RunInConsoleWithErrorsTo(GetParam(), "2", "/dev/null");
    EXPECT_EQ(screen.lines, Screen(expected::Utf8Menu() + "2\n" + expected::Utf8Board()));
}

TEST_P(WindowsConsoleTest, SaysGoodbye) {
    const ConsoleScreen screen = RunInConsole(GetParam(), "6");
    EXPECT_EQ(screen.lines, Screen(expected::Utf8Menu() + "6\n" + expected::Farewell()));
}

// cmd's `color` makes the console repaint itself, the greeting included,
// which it does not quite get right for Chinese text; the board below it
// is what matters here.
TEST_P(WindowsConsoleTest, ColourRunsBeforeTheBoard) {
    const ConsoleScreen screen = RunInConsole(GetParam(), "3");
    const std::vector<std::string> board = Screen(expected::Utf8Board());
    ASSERT_GE(screen.lines.size(), board.size());
    const std::vector<std::string> tail(screen.lines.end() - board.size(), screen.lines.end());
    EXPECT_EQ(tail, board);
    EXPECT_NE(screen.with_attributes.find("\x1B[94m"), std::string::npos) << "no light blue on the screen";
}

// Hundreds of menus, read from a file, are far more than the program holds
// at once: the console gets them in pieces, and one piece ends inside a
// Chinese character. Every greeting arrives whole.
TEST(WindowsConsoleLongOutputTest, EveryMenuArrivesWhole) {
    const int menus = 601;
    char path[] = "/tmp/chessboard-test-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        std::ofstream input(path);
        for (int i = 1; i < menus; ++i) input << "7\n";
        input << "6\n";
    }
    const ConsoleScreen screen = RunInConsoleFromFile("en_US.UTF-8", path);
    unlink(path);

    // Nothing is typed, so each greeting follows the prompt on its line.
    std::string output;
    for (int i = 0; i < menus; ++i) output += expected::Utf8Menu();
    EXPECT_EQ(screen.lines, Screen(output + expected::Farewell()));
}

INSTANTIATE_TEST_SUITE_P(,
                         WindowsConsoleTest,
                         testing::ValuesIn(kLocales),
                         [](const testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param).substr(0, 5);
                         });

// Help and an error message in the user's language, whatever the console's
// code page: each message whole, as the catalogue translates it, where the
// user's locale is Chinese; English elsewhere.
TEST(WindowsConsoleMessagesTest, InTheUsersLanguage) {
    struct Case {
        const char* arguments;
        std::string english_line;  // one line of it in English
    };
    const Case cases[] = {{"--help", "Usage: chessboard [--help] [--version]"},
                          {"</", "[exit 1]"}};  // a folder for input: a read error
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ConsoleScreen english = RunInConsoleWithArguments("en_US.UTF-8", c.arguments);
        const ConsoleScreen chinese = RunInConsoleWithArguments("zh_CN.UTF-8", c.arguments);
        EXPECT_NE(std::find(english.lines.begin(), english.lines.end(), c.english_line), english.lines.end());
        std::string shown;
        for (const std::string& line : english.lines) shown += line + "\n";
        EXPECT_EQ(chinese.lines, ScreenLines(Translated(shown, CHESSBOARD_CHINESE_PO)));
        EXPECT_NE(chinese.lines, english.lines);
    }
}

}  // namespace
