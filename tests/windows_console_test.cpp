// The Windows program in a console, as a user sees it: Wine's console in
// code page 437 (en_US) and 936 (zh_CN), rendered by a terminal emulator.
// Whatever the code page, the greeting reads in Chinese and the board is
// 16 columns wide.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "run_in_console.h"

namespace {

const char* const kLocales[] = {"en_US.UTF-8", "zh_CN.UTF-8"};

std::vector<std::string> Menu(const std::string& typed) {
    return {"***欢迎绘制国家象棋棋盘***", "请输入数字代表你想要的颜色", " 1.Yellow", " 2.White", " 3.Blue", " 4.Red",
            " 5.Purple", " 6.Goodbye! Input 1-6:" + typed};
}

std::vector<std::string> Board() {
    std::vector<std::string> rows;
    for (int pair = 0; pair < 4; ++pair) {
        rows.push_back("██  ██  ██  ██");  // two spaces end the row, out of sight
        rows.push_back("  ██  ██  ██  ██");
    }
    return rows;
}

std::vector<std::string> Joined(std::vector<std::string> lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

class WindowsConsoleTest : public testing::TestWithParam<const char*> {};

TEST_P(WindowsConsoleTest, GreetsInChineseAndDrawsTheBoard) {
    const ConsoleScreen screen = RunInConsole(GetParam(), "2");
    EXPECT_EQ(screen.lines, Joined(Joined(Menu("2"), Board()), {"[exit 0]"}));
}

TEST_P(WindowsConsoleTest, SaysGoodbye) {
    const ConsoleScreen screen = RunInConsole(GetParam(), "6");
    EXPECT_EQ(screen.lines, Joined(Menu("6"), {"Goodbye!", "[exit 0]"}));
}

// cmd's `color` makes the console repaint itself, the greeting included,
// which it does not quite get right for Chinese text; the board below it
// is what matters here.
TEST_P(WindowsConsoleTest, ColourRunsBeforeTheBoard) {
    const ConsoleScreen screen = RunInConsole(GetParam(), "3");
    ASSERT_GE(screen.lines.size(), 9u);
    const std::vector<std::string> tail(screen.lines.end() - 9, screen.lines.end());
    EXPECT_EQ(tail, Joined(Board(), {"[exit 0]"}));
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
    std::vector<std::string> expected = Menu("");
    for (int pass = 1; pass < menus; ++pass) {
        const std::vector<std::string> next = Menu("");
        expected.back() += next.front();
        expected.insert(expected.end(), next.begin() + 1, next.end());
    }
    expected.back() += "Goodbye!";
    expected.push_back("[exit 0]");
    EXPECT_EQ(screen.lines, expected);
}

INSTANTIATE_TEST_SUITE_P(, WindowsConsoleTest, testing::ValuesIn(kLocales),
                         [](const testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param).substr(0, 5);
                         });

}  // namespace
