// The program at a terminal: the menu is shown before it waits, GBK text
// reaches the terminal in its own charset, each filled square as wide as
// the terminal measures it, and `color` becomes escape sequences written
// between the menu and the board.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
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
using expected::WithCrLf;

// A terminal that draws the full block `block_columns` wide.
PlayedTerminal Drawing(const std::string& block, int block_columns, bool answers) {
    PlayedTerminal terminal;
    terminal.block = block;
    terminal.block_columns = block_columns;
    terminal.answers = answers;
    return terminal;
}

struct Choice {
    const char* name;
    const char* key;
    std::string colour = "";  // the sequences written before the board
    std::string action = "";  // what follows them

    Choice& Colours(std::string sequences) { return colour = std::move(sequences), *this; }
    Choice& Then(std::string shown) { return action = std::move(shown), *this; }
};
void PrintTo(const Choice& row, std::ostream* out) { *out << row.name; }

class TerminalChoiceTest : public testing::TestWithParam<Choice> {};

TEST_P(TerminalChoiceTest, ColoursThenDraws) {
    const Choice& choice = GetParam();
    const TerminalSession session = RunInTerminal(kUtf8, std::string(choice.key) + "\r");
    EXPECT_EQ(session.drawn, kUtf8Menu + choice.key + "\n" + choice.action);
    EXPECT_EQ(session.colours, choice.colour);
    EXPECT_EQ(session.status, 0);
}

INSTANTIATE_TEST_SUITE_P(,
                         TerminalChoiceTest,
                         testing::Values(Choice{"Yellow", "1"}.Colours(Colour("ff/ff/00", "93;40")).Then(kUtf8Board),
                                         Choice{"White", "2"}.Then(kUtf8Board),
                                         Choice{"Blue", "3"}.Colours(Colour("00/00/ff", "94;40")).Then(kUtf8Board),
                                         Choice{"Red", "4"}.Colours(Colour("ff/00/00", "91;40")).Then(kUtf8Board),
                                         Choice{"Purple", "5"}.Colours(Colour("ff/00/ff", "95;40")).Then(kUtf8Board),
                                         Choice{"Goodbye", "6"}.Then(expected::Farewell())),
                         ByName());

TEST(TerminalTest, TrueColourTerminalGetsTheExactColour) {
    for (const char* colorterm : {"COLORTERM=truecolor", "COLORTERM=24bit"}) {
        SCOPED_TRACE(colorterm);
        const TerminalSession session = RunInTerminal({"LC_ALL=C.UTF-8", "TERM=xterm", colorterm}, "1\r");
        EXPECT_EQ(session.drawn, kUtf8Menu + "1\n" + kUtf8Board);
        EXPECT_EQ(session.colours, Colour("ff/ff/00", "38;2;255;255;0;48;2;0;0;0"));
    }
}

// Each terminal gets the text in its own charset: "?" for a character that
// it lacks, two of them for a filled square. A C locale says nothing of the
// terminal and is taken for UTF-8.
TEST(TerminalTest, EachCharsetGetsItsOwnBytes) {
    struct Case {
        const char* locale;  // all but C made at build time
        std::string menu, board;
    };
    // A terminal that speaks GBK itself draws the block two columns wide.
    const Case cases[] = {
        {"C", kUtf8Menu, kUtf8Board},
        {"zh_CN.GBK", expected::Menu(), WithoutTrailingBlanks(expected::Board())},
        {"zh_CN.GB2312", expected::Menu(), WithoutTrailingBlanks(expected::Board("??"))},
        {"en_US.ISO-8859-1",
         expected::Menu(kLatin1Welcome, std::string(13, '?')),
         WithoutTrailingBlanks(expected::Board("??"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        if (std::string(c.locale) != "C" && kLocales.empty()) continue;
        TerminalRun run;
        run.environment = {std::string("LC_ALL=") + c.locale, "LOCPATH=" + kLocales, "TERM=xterm"};
        run.keys = "2\r";
        if (std::string(c.locale) == "zh_CN.GBK") run.terminal = Drawing(expected::kFilled, 2, true);
        const TerminalSession session = RunInTerminal(run);
        EXPECT_EQ(session.drawn, c.menu + "2\n" + c.board);
        EXPECT_EQ(session.status, 0);
    }
    if (kLocales.empty()) GTEST_SKIP() << CHESSBOARD_NO_LOCALES ": only the C locale was tried";
}

// What a failure prints of the program's bytes reaches the developer's
// terminal as text: no question, colour or C1 control acts there, and the
// menu's Chinese stays readable.
TEST(TerminalTest, FailuresShowTheProgramsBytesEscaped) {
    EXPECT_EQ(Visible("\x1B]10;?\x1B\\\x1B[6n\a\r\n\x7F"), "\\x1B]10;?\\x1B\\\\x1B[6n\\x07\\x0D\n\\x7F");
    EXPECT_EQ(Visible("欢迎█\xC2\x9B\xE2\x96"), "欢迎█\\xC2\\x9B\\xE2\\x96");  // CSI as UTF-8; a cut character
}

// The question itself, byte for byte, in each charset: what other tests
// see only by its effects. Without the block in the charset, no position
// is asked. It goes out once a choice needs the answers.
TEST(TerminalTest, TheQuestion) {
    const std::pair<const char*, std::string> cases[] = {
        {"C.UTF-8", "█"}, {"zh_CN.GBK", expected::kFilled}, {"zh_CN.GB2312", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        if (std::string(c.first) != "C.UTF-8" && kLocales.empty()) continue;
        TerminalRun run;
        run.environment = {std::string("LC_ALL=") + c.first, "LOCPATH=" + kLocales, "TERM=xterm"};
        run.keys = "3\r";
        const TerminalSession session = RunInTerminal(run);
        // Asked once the choice needs the answers, right after its line.
        const std::string choice = "Input 1-6:3\r\n";
        const std::size_t at = session.screen.find(choice);
        ASSERT_NE(at, std::string::npos) << Visible(session.screen);
        const std::size_t after = at + choice.size();
        EXPECT_EQ(session.screen.substr(after, expected::Probe(c.second).size()), expected::Probe(c.second));
        EXPECT_EQ(Count(session.screen, "\x1B[c"), 1);  // asked once
    }
}

// The farewell and the end of input need no answers: nothing is asked.
TEST(TerminalTest, NothingIsAskedForTheFarewellOrTheEnd) {
    for (const char* keys : {"6\r", "\x04"}) {
        SCOPED_TRACE(Visible(keys));
        const TerminalSession session = RunInTerminal(kUtf8, keys);
        EXPECT_EQ(session.questions, 0);
        EXPECT_TRUE(session.settings_restored);
    }
}

// Nor is it asked anything.
TEST(TerminalTest, DumbTerminalGetsNoColour) {
    const TerminalSession session = RunInTerminal({"LC_ALL=C.UTF-8", "TERM=dumb"}, "1\r");
    EXPECT_EQ(session.drawn, kUtf8Menu + "1\n" + kUtf8Board);
    EXPECT_EQ(session.colours, "");
    EXPECT_EQ(session.questions, 0);
    EXPECT_EQ(session.status, 0);
}

// Ctrl-D at the prompt ends the input; the line end still reaches the screen.
TEST(TerminalTest, EndOfInputAtThePrompt) {
    const TerminalSession session = RunInTerminal(kUtf8, "\x04");
    EXPECT_EQ(session.drawn, kUtf8Menu + "\n");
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
    EXPECT_EQ(session.drawn, kUtf8Menu + "\nchessboard: read error: Is a directory\n");
    EXPECT_EQ(session.status, 1);
}

// Without standard input (`chessboard <&-`), the terminal that the program
// opens to ask does not become its input: the read fails.
TEST(TerminalTest, NoStandardInputIsAReadError) {
    TerminalRun run;
    run.environment = kUtf8;
    run.stdin_closed = true;
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.drawn, kUtf8Menu + "\nchessboard: read error: Bad file descriptor\n");
    EXPECT_EQ(session.status, 1);
    EXPECT_TRUE(session.settings_restored);
}

// Runs the program as `chessboard <FILE` does, FILE holding `input`: a
// file of the test's own, named after it, removed afterwards.
TerminalSession RunWithInputFrom(const std::string& input, TerminalRun run) {
    const testing::TestInfo* const test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string file = testing::TempDir() + test->name() + ".input";
    std::ofstream(file) << input;
    run.stdin_path = file;
    const TerminalSession session = RunInTerminal(run);
    std::remove(file.c_str());
    return session;
}

// Standard input elsewhere (`chessboard <choice`), output to a terminal
// that never answers: a signal sent while the program waits for the
// answers ends it, by that signal, and the terminal's settings are back.
TEST(TerminalTest, SignalWithInputElsewhere) {
    TerminalRun run;
    run.environment = kUtf8;
    run.terminal.answers = false;
    run.later = {{300, "", SIGTERM}};
    const TerminalSession session = RunWithInputFrom("1\n", run);
    EXPECT_EQ(session.drawn, kUtf8Menu);
    EXPECT_EQ(session.status, -1);
    EXPECT_EQ(session.signal, SIGTERM);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, "");
}

// With standard input elsewhere, the quiet terminal's signal keys still
// act, as the terminal's own would: Ctrl-C typed while the board waits for
// the answers ends the program, once the wait is over.
TEST(TerminalTest, SignalKeyWithInputElsewhere) {
    TerminalRun run;
    run.environment = kUtf8;
    run.terminal.answers = false;
    run.typed_when_asked = "\x03";
    const TerminalSession session = RunWithInputFrom("1\n", run);
    EXPECT_EQ(session.drawn, kUtf8Menu + "^C");
    EXPECT_EQ(session.signal, SIGINT);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, "");
}

// With standard input elsewhere, the terminal is made quiet only while it
// is asked, and is the user's again once the answers are in: Ctrl-S right
// behind them holds the board's output, and Ctrl-C then ends the program
// as the terminal's own signal key.
TEST(TerminalTest, TerminalGivenBackOnceAnsweredWithInputElsewhere) {
    TerminalRun run;
    run.environment = kUtf8;
    run.terminal.after_attributes = "\x13";
    run.later = {{300, "\x03", 0}};
    const TerminalSession session = RunWithInputFrom("1\n", run);
    EXPECT_EQ(session.signal, SIGINT);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_LT(session.until_end.count(), 1000);
}

// The same where the terminal's keys are the input: they are the shell's
// once the choice is read, and once the answers are in, the terminal is
// the user's again: keys typed while Ctrl-S holds the board are shown
// when it goes on, and left for the shell.
TEST(TerminalTest, TerminalGivenBackOnceAnsweredAfterTheChoice) {
    TerminalRun run;
    run.environment = kUtf8;
    run.keys = "1\r";
    run.terminal.after_attributes = "\x13";
    run.later = {{300, "ls\r", 0}, {400, "\x11", 0}};
    const TerminalSession session = RunInTerminal(run);
    EXPECT_NE(session.drawn.find("ls\n"), std::string::npos) << Visible(session.drawn);
    EXPECT_EQ(session.status, 0);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, "ls\n");
}

// The cursor in the last column of the window's bottom line, as output
// that filled it leaves it; or, where the choice was typed before the
// start, the prompt filling the line in a narrow window: nothing of the
// question stays on the screen, and what is drawn is what TERM=dumb draws.
TEST(TerminalTest, TheQuestionAtTheBottomRightCorner) {
    struct Case {
        const char* name;
        int columns, start_column;
        std::string keys, typed_ahead;
    };
    const Case cases[] = {{"the window's corner", 80, 80, "2\r", ""},
                          {"the prompt's end, the board typed ahead", 22, 1, "", "2\r"},
                          {"the prompt's end, a colour typed ahead", 22, 1, "", "3\r"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run_with = [&c](const char* term) {
            TerminalRun run;
            run.environment = {"LC_ALL=C.UTF-8", term};
            run.keys = c.keys;
            run.typed_ahead = c.typed_ahead;
            run.terminal.columns = c.columns;
            run.terminal.start_row = 24;
            run.terminal.start_column = c.start_column;
            return RunInTerminal(run);
        };
        const TerminalSession dumb = run_with("TERM=dumb");
        const TerminalSession asked = run_with("TERM=xterm");
        EXPECT_GT(asked.questions, 0);
        EXPECT_EQ(asked.drawn, dumb.drawn);
        EXPECT_EQ(asked.status, 0);
    }
}

// A colour chosen from elsewhere waits for the answers as one typed does,
// and the board is drawn as the terminal measures the block.
TEST(TerminalTest, AColourChosenElsewhereIsDrawnAsMeasured) {
    TerminalRun run;
    run.environment = kUtf8;
    run.terminal.block_columns = 2;
    const TerminalSession session = RunWithInputFrom("3\n", run);
    EXPECT_EQ(session.drawn, kUtf8Menu + WithoutTrailingBlanks(expected::Board("█")));
    EXPECT_EQ(session.status, 0);
    EXPECT_TRUE(session.settings_restored);
}

// At a terminal that does not edit lines (stty -icanon), each key is a
// line of its own, and the menu takes two of them a pass: the keys are
// shown as the kernel shows them, as they come, a character of several
// bytes whole, and the menus come as at TERM=dumb.
TEST(TerminalTest, KeysWithoutLineEditingShownAsTheKernelShowsThem) {
    struct Case {
        std::string typed_ahead, keys;  // before the start, and at the prompt
    };
    const auto run_with = [](const char* term, const Case& c) {
        TerminalRun run;
        run.environment = {"LC_ALL=C.UTF-8", std::string("TERM=") + term};
        run.not_editing_lines = true;
        run.typed_ahead = c.typed_ahead;
        run.keys = c.keys;
        return RunInTerminal(run);
    };
    for (const Case& c : {Case{"", "€\r6\r"}, Case{"", "\x7F\r3\r"}, Case{"6中", ""}}) {
        SCOPED_TRACE(Visible(c.typed_ahead) + " then " + Visible(c.keys));
        const TerminalSession dumb = run_with("dumb", c), asked = run_with("xterm", c);
        EXPECT_EQ(asked.drawn, dumb.drawn);
        EXPECT_EQ(asked.status, dumb.status);
        EXPECT_TRUE(asked.settings_restored);
        EXPECT_EQ(asked.left_for_shell, dumb.left_for_shell);
    }
}

// The terminal given back through /dev/tty (`chessboard </dev/tty`, as
// scripts and xargs -o do, or `>/dev/tty`) is the terminal all the same:
// the program acts as where the shell gave it the terminal itself.
TEST(TerminalTest, TheTerminalThroughDevTty) {
    for (const char* redirection : {"</dev/tty", ">/dev/tty", "</dev/tty >/dev/tty"}) {
        SCOPED_TRACE(redirection);
        TerminalRun run;
        run.environment = kUtf8;
        run.shell = std::string("exec \"$0\" ") + redirection;
        run.keys = "3\r";
        run.terminal.start_row = 5;
        const TerminalSession session = RunInTerminal(run);
        EXPECT_EQ(session.drawn, kUtf8Menu + "3\n" + kUtf8Board);
        EXPECT_EQ(session.colours, Colour("00/00/ff", "94;40"));
        EXPECT_EQ(session.status, 0);
        EXPECT_TRUE(session.settings_restored);
        EXPECT_EQ(session.left_for_shell, "");
    }
}

// Output to another terminal than the keyboard's (`chessboard >/dev/pts/3`),
// which is not the controlling one: that terminal's answers would reach
// whoever reads it, not the program, so it is asked nothing. It gets the
// text in the locale's charset and the colours; the keyboard's terminal
// edits the keys itself and is left as it was.
TEST(TerminalTest, OutputToAnotherTerminal) {
    TerminalRun run;
    run.environment = kUtf8;
    run.output = Output::kOtherTerminal;
    run.keys = "3\r";
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.piped, WithCrLf(kUtf8Menu) + Colour("00/00/ff", "94;40") + WithCrLf(expected::Utf8Board()));
    EXPECT_EQ(session.screen, "3\r\n");
    EXPECT_EQ(session.questions, 0);
    EXPECT_EQ(session.status, 0);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_TRUE(session.other_settings_restored);
    EXPECT_EQ(session.left_for_shell, "");
}

// Standard input from a pipe whose writer may read the terminal itself
// (`cat | chessboard`): the terminal is left as it is and asked nothing,
// so that its keys reach cat edited, and no answer does.
TEST(TerminalTest, InputFromAPipeLeavesTheTerminalAlone) {
    TerminalRun run;
    run.environment = kUtf8;
    run.stdin_from_cat = true;
    run.keys = "3\r";
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.drawn, kUtf8Menu + "3\n" + kUtf8Board);
    EXPECT_EQ(session.colours, Colour("00/00/ff", "94;40"));
    EXPECT_EQ(session.questions, 0);
    EXPECT_EQ(session.status, 0);
    EXPECT_EQ(session.left_for_shell, "");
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
// columns in each, wherever the cursor stood and whatever the terminal
// answered. A menu and an end of input later, the terminal is as it was.
struct Played {
    const char* name;
    PlayedTerminal terminal;
    std::string filled = "";  // what each filled square becomes
    const char* locale = "C.UTF-8";

    Played& Fills(std::string square) { return filled = std::move(square), *this; }
    Played& In(const char* locale_name) { return locale = locale_name, *this; }
};
void PrintTo(const Played& row, std::ostream* out) { *out << row.name; }

class PlayedTerminalTest : public testing::TestWithParam<Played> {};

TEST_P(PlayedTerminalTest, EveryBoardRowIsSixteenColumns) {
    const Played& played = GetParam();
    if (std::string(played.locale) != "C.UTF-8" && kLocales.empty()) GTEST_SKIP() << CHESSBOARD_NO_LOCALES;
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
    EXPECT_EQ(Count(session.screen, "Input 1-6:"), 1);
    EXPECT_EQ(session.status, 0);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, "");
    // The menu waits for no answer, and a terminal that never answers is
    // given about a second before the board.
    EXPECT_LT(session.until_prompt.count(), 500);
    EXPECT_LT(session.until_end.count(), 3000);
}

PlayedTerminal AtColumn(int start_column, int block_columns) {
    PlayedTerminal terminal;
    terminal.block_columns = block_columns;
    terminal.columns = 40;
    terminal.start_column = start_column;
    return terminal;
}

PlayedTerminal WithoutSize(PlayedTerminal terminal) {
    terminal.tells_window = false;
    return terminal;
}

PlayedTerminal Reporting(std::vector<std::string> reports) {
    PlayedTerminal terminal;
    terminal.reports = std::move(reports);
    return terminal;
}

INSTANTIATE_TEST_SUITE_P(
    ,
    PlayedTerminalTest,
    testing::Values(Played{"BlockTwoColumns", Drawing("█", 2, true)}.Fills("█"),
                    Played{"BlockOneColumn", Drawing("█", 1, true)}.Fills("██"),
                    Played{"BlockNotDrawn", Drawing("█", 0, true)}.Fills("??"),
                    Played{"NeverAnswers", Drawing("█", 1, false)}.Fills("██"),
                    Played{"GbkBlockOneColumn", Drawing(expected::kFilled, 1, true)}
                        .Fills(expected::kFilled + expected::kFilled)
                        .In("zh_CN.GBK"),
                    // A terminal holds its cursor in the last column: the
                    // block would wrap there, or be squeezed into one column.
                    Played{"LastColumn", AtColumn(40, 1)}.Fills("██"),
                    Played{"LastTwoColumnsBlockTwoColumns", AtColumn(39, 2)}.Fills("█"),
                    Played{"LastTwoColumnsBlockOneColumn", AtColumn(39, 1)}.Fills("██"),
                    // A window whose size is unknown bounds no position.
                    Played{"WindowOfUnknownSize", WithoutSize(Drawing("█", 2, true))}.Fills("█"),
                    // Numbers beyond any window, and beyond int, are no position.
                    Played{"BeyondInt", Reporting({"\x1B[1;2147483648R", "\x1B[1;2147483647R"})}.Fills("██"),
                    Played{"BeyondUnsigned", Reporting({"\x1B[1;4294967297R", "\x1B[1;4294967299R"})}.Fills("██")),
    ByName());

}  // namespace
