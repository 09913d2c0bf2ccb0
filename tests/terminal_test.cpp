// The program at a terminal: the menu is shown before it waits, GBK text
// reaches the terminal in its own charset, each filled square as wide as
// the terminal measures it, and `color` becomes escape sequences written
// between the menu and the board.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "expected.h"
#include "named.h"
#include "run_in_terminal.h"

namespace {

using expected::Colour;
using expected::WithCrLf;

const std::vector<std::string> kUtf8 = {"LC_ALL=C.UTF-8", "TERM=xterm"};

// How often `part` is in `text`.
int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}
const std::string kLocales = CHESSBOARD_TEST_LOCPATH;  // made at build time, or empty
// The greeting's first line at a Latin-1 terminal, which has no Chinese.
const std::string kLatin1Welcome = "***" + std::string(10, '?') + "***";

// The menu and the board as a UTF-8 terminal shows them (`drawn`).
const std::string kUtf8Menu = expected::Utf8Menu();
const std::string kUtf8Board = WithoutTrailingBlanks(expected::Utf8Board());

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

// Keys typed before the program starts, which the terminal has shown
// already (editing lines or not), reach the menu and are not shown again;
// keys that nobody has shown (typed while the shell had echo off) are
// shown once, on the prompt's line, where they are edited. The prompt's
// line, which no Enter typed after it ends, is ended before the action.
// The program takes no more of them than the lines it needs: the rest,
// a line begun but not ended too, is left for the shell, as where the
// terminal edits the lines itself (TERM=dumb, which is tried too). An
// end of file typed ahead ends the input; a lone ESC typed ahead, which
// the terminal showed as ^[, is a key in the line, not shown again.
// Keys typed before the start, then at the prompt, and what the screen
// shows, the exit status and what is left for the shell.
struct AheadCase {
    std::string typed_ahead;
    std::string keys = "", screen = "";
    bool unedited = false;           // typed while a shell had line editing and echo off
    bool not_editing_lines = false;  // at a terminal that was not editing lines (stty -icanon)
    bool unsignalled = false;        // typed as the terminal is made quiet, when it sends no signals
    bool dumb = false;               // at TERM=dumb, where the program asks nothing and edits nothing
    int status = 0;
    std::string left_for_shell = "";

    AheadCase& Then(std::string typed) { return keys = std::move(typed), *this; }
    AheadCase& Shows(std::string shown) { return screen = std::move(shown), *this; }
    AheadCase& Unedited() { return unedited = true, *this; }
    AheadCase& NotEditingLines() { return not_editing_lines = true, *this; }
    AheadCase& Unsignalled() { return unsignalled = true, *this; }
    AheadCase& AtDumbTerminal() { return dumb = true, *this; }
    AheadCase& Exits(int exit_status) { return status = exit_status, *this; }
    AheadCase& Leaves(std::string left) { return left_for_shell = std::move(left), *this; }
};

AheadCase TypedAhead(std::string keys) { return AheadCase{std::move(keys)}; }

TEST(TerminalTest, KeysTypedAheadAreKeptAndShownOnce) {
    const AheadCase cases[] = {
        TypedAhead("6\r").Shows("6\n" + kUtf8Menu + "\n" + expected::Farewell()),
        TypedAhead("3\r").Shows("3\n" + kUtf8Menu + "\n" + kUtf8Board),
        TypedAhead("3").Then("\r").Shows("3" + kUtf8Menu + "\n" + kUtf8Board),
        TypedAhead("3").Unedited().Then("\r").Shows(kUtf8Menu + "3\n" + kUtf8Board),
        TypedAhead("3").NotEditingLines().Then("\r").Shows("3" + kUtf8Menu + "\n" + kUtf8Board),
        TypedAhead("6\recho LEFT\r")
            .Shows("6\necho LEFT\n" + kUtf8Menu + "\n" + expected::Farewell())
            .Leaves("echo LEFT\n"),
        TypedAhead("6\recho LEFT").Shows("6\necho LEFT" + kUtf8Menu + "\n" + expected::Farewell()).Leaves("echo LEFT"),
        TypedAhead("3\r").AtDumbTerminal().Shows("3\n" + kUtf8Menu + "\n" + kUtf8Board),
        TypedAhead("6\recho LEFT")
            .AtDumbTerminal()
            .Shows("6\necho LEFT" + kUtf8Menu + "\n" + expected::Farewell())
            .Leaves("echo LEFT"),
        TypedAhead("\x04").Shows(kUtf8Menu + "\n").Exits(1),
        TypedAhead("12\x04").Shows("12" + kUtf8Menu + "\n" + kUtf8Board),
        TypedAhead("\x1B").Then("\r6\r").Shows("^[" + kUtf8Menu + "\n" + kUtf8Menu + "6\n" + expected::Farewell()),
        // A NUL typed ahead (Ctrl-Space) is a key of its line, not the mark
        // that an end of file leaves, which the terminal does not count.
        TypedAhead(std::string("\0", 1) + "3\r")
            .Then("33\r")
            .Shows("^@3\n" + kUtf8Menu + "\n" + kUtf8Menu + "33\n" + kUtf8Menu + "\n" + kUtf8Board),
        TypedAhead(std::string("\0", 1) + "3\r")
            .Then("33\r")
            .AtDumbTerminal()
            .Shows("^@3\n" + kUtf8Menu + "\n" + kUtf8Menu + "33\n" + kUtf8Menu + "\n" + kUtf8Board),
        // An ESC, then Ctrl-D, which ends that line: the ESC is a key of it,
        // and the keys typed at the prompt make lines of their own: three
        // menus, then Blue, as where the terminal edits (where it shows the
        // keys as they come).
        TypedAhead("\x1B\x04")
            .Then("3\r33\r")
            .Shows("^[" + kUtf8Menu + "3\n" + kUtf8Menu + "33\n" + kUtf8Menu + "\n" + kUtf8Board),
        TypedAhead("\x1B\x04")
            .Then("3\r33\r")
            .AtDumbTerminal()
            .Shows("^[" + kUtf8Menu + "3\n33\n" + kUtf8Menu + "\n" + kUtf8Menu + "\n" + kUtf8Board),
        // A Ctrl-C typed as the terminal is made quiet, which it cannot have
        // shown as a key, ends the program (-1: by its signal).
        TypedAhead("3\x03").Unsignalled().Shows("3^C" + kUtf8Menu + "^C").Exits(-1),
    };
    for (const AheadCase& c : cases) {
        SCOPED_TRACE(Visible(c.typed_ahead) + (c.unedited ? ", unedited" : "") +
                     (c.not_editing_lines ? ", -icanon" : "") + (c.dumb ? ", TERM=dumb" : ""));
        TerminalRun run;
        run.environment = c.dumb ? std::vector<std::string>{"LC_ALL=C.UTF-8", "TERM=dumb"} : kUtf8;
        run.typed_ahead = c.typed_ahead;
        run.typed_ahead_unedited = c.unedited;
        run.not_editing_lines = c.not_editing_lines;
        run.typed_ahead_unsignalled = c.unsignalled;
        run.keys = c.keys;
        const TerminalSession session = RunInTerminal(run);
        EXPECT_EQ(session.drawn, c.screen);
        EXPECT_EQ(session.status, c.status);
        EXPECT_EQ(session.left_for_shell, c.left_for_shell);
    }
}

// A choice typed before the program started waits for the answers as one
// typed at the menu does: the board is drawn as the terminal measures the
// block (once a square where it draws it two columns wide), in the
// terminal's own shade.
TEST(TerminalTest, AChoiceTypedAheadIsDrawnAsMeasured) {
    TerminalRun run;
    run.environment = kUtf8;
    run.typed_ahead = "3\r";
    run.terminal.block_columns = 2;
    run.terminal.colours = {{"10", "rgb:0000/0000/0000"}, {"11", "rgb:ffff/ffff/ffff"}, {"4;12", "rgb:5c5c/5c5c/ffff"}};
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.drawn, "3\n" + kUtf8Menu + "\n" + WithoutTrailingBlanks(expected::Board("█")));
    EXPECT_EQ(session.colours, "\x1B]10;rgb:5c5c/5c5c/ffff\x1B\\\x1B]11;rgb:00/00/00\x1B\\\x1B[94;49m\x1B[39;49m");
    EXPECT_EQ(session.status, 0);
    EXPECT_EQ(session.left_for_shell, "");
}

// What the user types as soon as the menu is out, before the program
// reads it, acts as it would at the menu, shown after it: line editing,
// Ctrl-D (twice too), any amount, a key that looks like an answer. The
// terminal answers from row 5, where an answer taken for keys would
// choose Purple.
struct Typed {
    const char* name;
    std::string while_asked = "";         // typed as soon as the menu is out
    std::string keys = "";                // typed at the prompt
    std::vector<std::string> lines = {};  // shown after each menu
    std::string ending = "";              // after the last
    int status = 0;
    std::string left_for_shell = "";

    Typed& WhileAsked(std::string typed) { return while_asked = std::move(typed), *this; }
    Typed& Leaves(std::string left) { return left_for_shell = std::move(left), *this; }
    Typed& AtThePrompt(std::string typed) { return keys = std::move(typed), *this; }
    Typed& Shows(std::vector<std::string> shown) { return lines = std::move(shown), *this; }
    Typed& Ending(std::string last) { return ending = std::move(last), *this; }
    Typed& Exits(int exit_status) { return status = exit_status, *this; }
};
void PrintTo(const Typed& row, std::ostream* out) { *out << row.name; }

Typed Typing(const char* name) { return Typed{name}; }

class KeysAsTheMenuComesTest : public testing::TestWithParam<Typed> {};

TEST_P(KeysAsTheMenuComesTest, ActAsAtTheMenu) {
    const Typed& typed = GetParam();
    TerminalRun run;
    run.environment = kUtf8;
    run.events_at_prompt = true;
    run.typed_when_asked = typed.while_asked;
    run.keys = typed.keys;
    run.terminal.start_row = 5;
    const TerminalSession session = RunInTerminal(run);
    std::string drawn;
    for (const std::string& line : typed.lines) drawn += kUtf8Menu + line;
    drawn += typed.ending;
    EXPECT_TRUE(session.drawn == drawn)
        << Visible(session.drawn.substr(0, 300)) << "\n...\n"
        << Visible(session.drawn.substr(session.drawn.size() - std::min<std::size_t>(300, session.drawn.size())));
    EXPECT_EQ(session.status, typed.status);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, typed.left_for_shell);
}

std::vector<std::string> Repeated(const std::string& text, int times) { return std::vector<std::string>(times, text); }

std::vector<std::string> Then(std::vector<std::string> lines, const std::string& line) {
    lines.push_back(line);
    return lines;
}

const std::string kYellowBoard = Colour("ff/ff/00", "93;40") + WithCrLf(expected::Utf8Board());

std::string Keys(const std::string& line, int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += line;
    return keys;
}

INSTANTIATE_TEST_SUITE_P(
    ,
    KeysAsTheMenuComesTest,
    testing::Values(
        Typing("EditedLine")
            .WhileAsked("6\x7f"
                        "1\r")
            .Shows({"1\n"})
            .Ending(kUtf8Board),
        Typing("UnendedLine").WhileAsked("1").AtThePrompt("\r").Shows({"1\n"}).Ending(kUtf8Board),
        Typing("CtrlD").WhileAsked("\x04").Shows({""}).Ending("\n").Exits(1),
        // The first ends the input; the second is the shell's, as the kernel leaves it.
        Typing("CtrlDTwice").WhileAsked("\x04\x04").Shows({""}).Ending("\n").Exits(1).Leaves("\x04"),
        Typing("PasteOfMoreThan4096Bytes")
            .WhileAsked(Keys("7\r", 2048) + "6\r")
            .Shows(Then(Repeated("7\n", 2048), "6\n"))
            .Ending("Goodbye!\n"),
        Typing("ReportLikeKey").WhileAsked("\x1B[1;5R").AtThePrompt("1\r").Shows({"1\n"}).Ending(kUtf8Board),
        // Typed in UTF-8, bytes of characters like
        // 8-bit answers (CSI, ST, OSC) are keys: two bytes
        // a menu, the 11th the choice.
        Typing("Utf8LikeEightBitAnswers")
            .AtThePrompt("ÝÜ丝丝3\r")
            .Shows({"ÝÜ丝丝3\n", "\n", "\n", "\n", "\n", "\n"})
            .Ending(kUtf8Board)),
    ByName());

// The menu never waits for the terminal's answers: the question goes out
// with the choice that needs them, and the board waits for them (within
// about a second of the question, three over ssh), so that it is drawn as
// the terminal measures it. They are taken out of the keys: not shown,
// choosing nothing, ending nothing, not left for the shell.
TEST(TerminalTest, LateAnswersAreNoInput) {
    struct Case {
        int answers_after_ms;
        std::string keys;
        std::vector<std::string> environment = kUtf8;
        std::string drawn = "";
        int status = 0;
        Case& OverSsh() { return environment.push_back("SSH_CONNECTION=192.0.2.1 50000 192.0.2.2 22"), *this; }
        Case& Shows(std::string shown) { return drawn = std::move(shown), *this; }
        Case& Exits(int exit_status) { return status = exit_status, *this; }
    };
    const std::string board = WithoutTrailingBlanks(expected::Board("█"));
    const Case cases[] = {Case{300, "1\r"}.Shows(kUtf8Menu + "1\n" + board),
                          Case{2000, "1\r"}.OverSsh().Shows(kUtf8Menu + "1\n" + board),
                          Case{300, "\x04"}.Shows(kUtf8Menu + "\n").Exits(1)};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.answers_after_ms) + " ms" + (c.environment.size() > 2 ? ", over ssh" : ""));
        TerminalRun run;
        run.environment = c.environment;
        run.keys = c.keys;
        run.terminal.block_columns = 2;
        run.terminal.answers_after_ms = c.answers_after_ms;
        run.terminal.start_row = 5;
        const TerminalSession session = RunInTerminal(run);
        EXPECT_LT(session.until_prompt.count(), 500);
        EXPECT_EQ(session.drawn, c.drawn);
        EXPECT_EQ(session.status, c.status);
        EXPECT_TRUE(session.settings_restored);
        EXPECT_EQ(session.left_for_shell, "");
    }
}

// A terminal that answers the attributes request and never a position:
// once the patience is over, nothing more is read for reports that cannot
// come, and the keys after the choice's line stay for the shell.
TEST(TerminalTest, NoReadingForReportsThatCannotCome) {
    TerminalRun run;
    run.environment = kUtf8;
    run.keys = "2\r";
    run.terminal.answers_cursor = false;
    run.later = {{1500, "ls\r", 0}};
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.drawn, kUtf8Menu + "2\n" + kUtf8Board);
    EXPECT_EQ(session.status, 0);
    EXPECT_EQ(session.left_for_shell, "ls\n");
    EXPECT_LT(session.until_end.count(), 1500);
}

// Keys typed while Ctrl-S holds the output after the choice are the
// shell's, as with TERM=dumb: the program reads nothing past the choice's
// line, and the terminal edits them, unshown until the echo of that line
// has gone out (Ctrl-Q). Ctrl-C then ends the program as the terminal's
// own key does, the keys before it flushed.
TEST(TerminalTest, KeysWhileCtrlSHoldsTheOutputAfterTheChoice) {
    struct Case {
        const char* term;
        std::string after_the_choice, shown, left_for_shell;
        int signal;
    };
    const Case cases[] = {
        {"TERM=xterm", "ls\r", "Input 1-6:6\r\nGoodbye!\r\n", "ls\n", 0},
        {"TERM=dumb", "ls\r", "Input 1-6:6\r\nls\r\nGoodbye!\r\n", "ls\n", 0},
        {"TERM=xterm", "ls\r\x03", "", "", SIGINT},
        {"TERM=dumb", "ls\r\x03", "", "", SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + ", then " + Visible(c.after_the_choice));
        TerminalRun run;
        run.environment = {"LC_ALL=C.UTF-8", c.term};
        run.keys =
            "\x13"
            "6\r";
        run.typed_when_output_waits = {c.after_the_choice, "\x11"};
        const TerminalSession session = RunInTerminal(run);
        EXPECT_EQ(session.screen.substr(session.screen.size() - std::min(session.screen.size(), c.shown.size())),
                  c.shown)
            << Visible(session.screen);
        EXPECT_EQ(session.status, c.signal != 0 ? -1 : 0);
        EXPECT_EQ(session.signal, c.signal);
        EXPECT_TRUE(session.settings_restored);
        EXPECT_EQ(session.left_for_shell, c.left_for_shell);
        EXPECT_LT(session.until_end.count(), 5000);
    }
}

// Keys typed after the choice's line stay for the shell, as where the
// terminal edits the lines itself.
TEST(TerminalTest, KeysAfterTheChoiceAreLeftForTheShell) {
    TerminalRun run;
    run.environment = kUtf8;
    run.keys = "6\rls\r";
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.drawn, kUtf8Menu + "6\nGoodbye!\n");
    EXPECT_EQ(session.status, 0);
    EXPECT_EQ(session.left_for_shell, "ls\n");
}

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

// However the program is ended while it waits for the terminal's answers,
// it gives the terminal its echo and line editing back. A signal that can
// wait is taken once the answers are in, so that none is left for the
// shell; a fault cannot wait, and restores the settings at once.
TEST(TerminalTest, SignalDuringTheWaitLeavesTheTerminalAsItWas) {
    struct Case {
        int signal;
        bool waits;
    };
    const Case cases[] = {{SIGINT, true},
                          {SIGTERM, true},
                          {SIGHUP, true},
                          {SIGQUIT, true},
                          {SIGUSR1, true},
                          {SIGALRM, true},
                          {SIGSEGV, false},
                          {SIGABRT, false},
                          {SIGBUS, false},
                          {SIGFPE, false},
                          {SIGILL, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        TerminalRun run;
        run.environment = kUtf8;
        run.keys = "1\r";  // the board waits for the answers
        run.signal_when_asked = c.signal;
        const TerminalSession session = RunInTerminal(run);
        EXPECT_EQ(session.signal, c.signal);
        EXPECT_TRUE(session.settings_restored);
        if (c.waits) {
            EXPECT_EQ(session.left_for_shell, "");
        }
    }
}

// With echo off (stty -echo), as a script reading a password leaves it:
// while stopped and at the end, echo is off as the user had it, and the
// choice is not shown.
TEST(TerminalTest, StoppedWithEchoOffKeepsEchoOff) {
    TerminalRun run;
    run.environment = kUtf8;
    run.events_at_prompt = true;
    run.echo_off = true;
    run.signal_when_asked = SIGTSTP;
    run.keys = "1\r";
    run.prompt = "chessboard\r\n\r 6.Goodbye! Input 1-6:";  // typed after fg
    run.terminal.start_row = 5;
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.stops, "e");
    // Nothing ends the prompt's line either, as where the kernel edits.
    EXPECT_EQ(
        session.drawn,
        kUtf8Menu + "\n[1]+  Stopped                 chessboard\nchessboard\n 6.Goodbye! Input 1-6:" + kUtf8Board);
    EXPECT_EQ(session.status, 0);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, "");
}

// A signal sent while Ctrl-S holds the terminal's output, the echo of
// the key typed waiting to be written: the program ends by it all the
// same, at once, with the settings back, and the held echo never shown.
// The signal comes once the program waits to write, so that it always
// comes while output waits.
TEST(TerminalTest, SignalWhileCtrlSHoldsTheOutput) {
    TerminalRun run;
    run.environment = kUtf8;
    run.signal_while_held = SIGTERM;
    run.keys = "3";
    run.terminal.start_row = 5;
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.drawn, kUtf8Menu);
    EXPECT_EQ(session.status, -1);
    EXPECT_EQ(session.signal, SIGTERM);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, "");
    EXPECT_LT(session.until_end.count(), 1000);
}

// Ctrl-Z, then bg, from a shell that ignores SIGTTIN: nothing can stop
// the program's read in the background, which fails as the kernel fails
// it, and the program ends at once, with a moment of the processor, the
// settings as they were.
TEST(TerminalTest, ReadInTheBackgroundWithStopsIgnoredFails) {
    TerminalRun run;
    run.environment = kUtf8;
    run.events_at_prompt = true;
    run.shell = "trap '' TTIN; exec \"$0\"";
    run.signal_when_asked = SIGTSTP;
    run.bg_after_stop = true;
    run.terminal.start_row = 5;
    const TerminalSession session = RunInTerminal(run);
    // The last line says why, in the C library's words (EIO), after the
    // line end that an ended input writes.
    const std::string failed = "\n\nchessboard: read error: ";
    const std::size_t at = session.drawn.rfind(failed);
    ASSERT_NE(at, std::string::npos) << Visible(session.drawn);
    EXPECT_EQ(session.drawn.find('\n', at + failed.size()), session.drawn.size() - 1) << Visible(session.drawn);
    EXPECT_EQ(session.status, 1);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, "");
    EXPECT_LT(session.cpu.count(), 500);
}

// SIGHUP ignored (as nohup leaves it), Ctrl-Z, then the window closed: the
// shell ends with the hang-up, and the kernel lets the stopped job, now
// orphaned, go on. Nothing can stop its read, and the terminal has hung
// up: the input has ended, as the kernel's read says where it edits the
// keys itself (TERM=dumb), and the program ends at once, with a moment of
// the processor.
TEST(TerminalTest, StoppedThenTheWindowClosedEndsTheInput) {
    if (!OrphansCanBeWaitedFor()) GTEST_SKIP() << "no subreaper here to wait for the orphaned job";
    for (const char* term : {"TERM=xterm", "TERM=dumb"}) {
        SCOPED_TRACE(term);
        TerminalRun run;
        run.environment = {"LC_ALL=C.UTF-8", term};
        run.events_at_prompt = true;
        run.shell = "trap '' HUP; exec \"$0\"";
        run.signal_when_asked = SIGTSTP;
        run.window_closed_when_stopped = true;
        const TerminalSession session = RunInTerminal(run);
        EXPECT_TRUE(session.stopped);
        EXPECT_EQ(session.status, 1);
        EXPECT_EQ(session.signal, 0);
        EXPECT_LT(session.cpu.count(), 500);
    }
}

// The same with standard input elsewhere (`chessboard </dev/null`), the
// terminal's output held from the start: the program's first output waits,
// and a signal sent once the terminal is quiet ends the program all the
// same, with the settings back.
TEST(TerminalTest, SignalWhileCtrlSHoldsTheOutputOfInputElsewhere) {
    TerminalRun run;
    run.environment = kUtf8;
    run.stdin_path = "/dev/null";
    run.signal_held_from_start = SIGTERM;
    run.prompt = "";  // nothing comes out
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.status, -1);
    EXPECT_EQ(session.signal, SIGTERM);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_LT(session.until_end.count(), 3000);
}

// Keys waiting in the terminal when standard input is elsewhere are the
// shell's: the program asks that terminal nothing, since the answers
// would queue behind the keys, and leaves them.
TEST(TerminalTest, KeysWaitingWithInputElsewhereAreLeft) {
    TerminalRun run;
    run.environment = kUtf8;
    run.stdin_path = "/dev/null";
    run.typed_ahead = "echo LEFT\r";
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.drawn, "echo LEFT\n" + kUtf8Menu + "\n");
    EXPECT_EQ(session.questions, 0);
    EXPECT_EQ(session.status, 1);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, "echo LEFT\n");
}

// Stopped and then brought back to the foreground (fg): the settings are
// as they were while it is stopped, and the menu takes the choice as ever.
// Ctrl-Z, SIGTTIN or SIGTTOU stops it once the answers are in, and after
// fg the prompt's line is shown again, below what the shell wrote; started
// in the background (`chessboard &`), it leaves the terminal's settings
// alone and stops when it reads, as any job does.
TEST(TerminalTest, StoppedJobGoesOnCleanly) {
    for (const int stop : {SIGTSTP, SIGTTIN, SIGTTOU, 0}) {
        const bool background = stop == 0;
        SCOPED_TRACE(background ? "started in the background" : strsignal(stop));
        TerminalRun run;
        run.environment = kUtf8;
        run.events_at_prompt = true;
        run.events_at_prompt = true;
        run.background = background;
        run.signal_when_asked = stop;
        run.typed_when_asked = background ? "" : "1";  // before the stop, shown again after it
        run.keys = background ? "1\r" : "\r";
        run.prompt = background ? "chessboard\r\n" : "chessboard\r\n\r 6.Goodbye! Input 1-6:";  // typed after fg
        run.terminal.start_row = 5;
        const TerminalSession session = RunInTerminal(run);
        EXPECT_TRUE(session.stopped);
        EXPECT_TRUE(session.echo_while_stopped);
        EXPECT_EQ(session.screen.substr(session.screen.size() - kYellowBoard.size()), kYellowBoard);
        if (!background) {
            const std::string again = "chessboard\n 6.Goodbye! Input 1-6:1\n";
            EXPECT_NE(session.drawn.find(again + kUtf8Board), std::string::npos) << Visible(session.drawn);
        }
        EXPECT_EQ(Count(session.screen, "Input 1-6:"), background ? 1 : 2);
        EXPECT_EQ(session.status, 0);
        EXPECT_TRUE(session.settings_restored);
        EXPECT_EQ(session.left_for_shell, "");
    }
}

// Ctrl-C signals the whole job, as the terminal would: a script that runs
// the program ends with it. A signal that the parent ignores stays ignored:
// Ctrl-C then discards the line, and the program goes on.
TEST(TerminalTest, SignalKeysReachTheJobAsTheTerminalSendsThem) {
    struct Case {
        const char* shell;
        std::string keys;
        std::string ending = "";
        int status = 0, signal = 0;
        Case& EndsWith(std::string last) { return ending = std::move(last), *this; }
        Case& KilledBy(int killing) { return status = -1, signal = killing, *this; }
    };
    const Case cases[] = {
        Case{"\"$0\"; echo after", "\x03"}.EndsWith("Input 1-6:^C").KilledBy(SIGINT),
        Case{"trap '' INT; \"$0\"; echo after",
             "1\x03"
             "6\r"}
            .EndsWith("Input 1-6:1^C6\nGoodbye!\nafter\n"),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shell);
        TerminalRun run;
        run.environment = kUtf8;
        run.shell = c.shell;
        run.keys = c.keys;
        const TerminalSession session = RunInTerminal(run);
        ASSERT_GE(session.drawn.size(), c.ending.size()) << Visible(session.drawn);
        EXPECT_EQ(session.drawn.substr(session.drawn.size() - c.ending.size()), c.ending);
        EXPECT_EQ(session.status, c.status);
        EXPECT_EQ(session.signal, c.signal);
        EXPECT_TRUE(session.settings_restored);
        EXPECT_EQ(session.left_for_shell, "");
    }
}

// Let go on in the background after Ctrl-Z (bg), the program leaves the
// terminal alone, echo on, until fg brings it back.
TEST(TerminalTest, InTheBackgroundAfterAStop) {
    TerminalRun run;
    run.environment = kUtf8;
    run.events_at_prompt = true;
    run.signal_when_asked = SIGTSTP;
    run.bg_after_stop = true;
    run.later = {{600, "1\r", 0}};
    run.terminal.start_row = 5;
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.stops, "EE");                    // at the stop, and when it would read in the background
    EXPECT_EQ(Count(session.drawn, "Input 1-6:"), 2);  // the menu, and its line again after fg alone
    EXPECT_NE(session.drawn.find("chessboard\n 6.Goodbye! Input 1-6:1\n" + kUtf8Board), std::string::npos)
        << Visible(session.drawn);
    EXPECT_EQ(session.status, 0);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, "");
}

// Ctrl-Z and Ctrl-C typed while the answers are awaited: the Ctrl-C is not
// lost, and ends the program once the answers are in.
TEST(TerminalTest, StopThenInterruptWhileTheAnswersAreAwaited) {
    TerminalRun run;
    run.environment = kUtf8;
    run.keys = "1\r";  // the board waits for the answers
    run.typed_when_asked = "\x1A\x03";
    run.terminal.answers_after_ms = 300;
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.signal, SIGINT);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, "");
}

// Stopped twice, the program gives the terminal back each time, and after
// each fg turns echo off again and shows the prompt's line anew.
TEST(TerminalTest, StoppedTwiceGoesOnCleanly) {
    TerminalRun run;
    run.environment = kUtf8;
    run.events_at_prompt = true;
    run.signal_when_asked = SIGTSTP;
    run.later = {{400, "", SIGTSTP}, {800, "1\r", 0}};
    run.terminal.start_row = 5;
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.stops, "EE");
    const std::string again = "chessboard\n 6.Goodbye! Input 1-6:";
    EXPECT_EQ(Count(session.drawn, again), 2) << Visible(session.drawn);
    EXPECT_NE(session.drawn.find(again + "1\n" + kUtf8Board), std::string::npos) << Visible(session.drawn);
    EXPECT_EQ(session.status, 0);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, "");
}

}  // namespace

namespace {

// Terminals answer in their own ways and times, and users type and signal
// meanwhile; whatever they do, the program acts as with TERM=dumb, the
// menu comes at once, the settings come back and nothing is left for the
// shell.
struct Quirk {
    const char* name;
    TerminalRun run{};
    std::string screen_ending{};  // how the screen ends
    int menus = 1, status = 0, signal = 0;
    long most_ms = 1000;  // until the end

    Quirk& Typing(std::string keys) { return run.keys = std::move(keys), *this; }
    Quirk& EndsWith(std::string ending) { return screen_ending = std::move(ending), *this; }
    Quirk& Menus(int count) { return menus = count, *this; }
    Quirk& Exits(int exit_status) { return status = exit_status, *this; }
    Quirk& KilledBy(int killing) { return status = -1, signal = killing, *this; }
    Quirk& Within(long ms) { return most_ms = ms, *this; }
    Quirk& Playing(void (*play)(TerminalRun&)) { return play(run), *this; }
};
void PrintTo(const Quirk& row, std::ostream* out) { *out << row.name; }

// A terminal that starts the program on row 5, where an answer taken for
// keys would choose Purple.
Quirk Terminal(const char* name) {
    Quirk quirk{name};
    quirk.run.terminal.start_row = 5;
    return quirk;
}

class QuirkyTerminalTest : public testing::TestWithParam<Quirk> {};

// The screen's bytes without the program's questions, which the terminal
// does not show: each runs from its first request to the attributes
// request that ends it.
std::string WithoutQuestions(std::string screen) {
    const char* const starts[] = {"\033]10;?", "\033]4;", "\0337\033[6n", "\033[c"};  // ESC 7 saves the cursor
    for (;;) {
        std::size_t start = std::string::npos;
        for (const char* first : starts) start = std::min(start, screen.find(first));
        const std::size_t end = start == std::string::npos ? start : screen.find("\x1B[c", start);
        if (end == std::string::npos) return screen;
        screen.erase(start, end + 3 - start);
    }
}

TEST_P(QuirkyTerminalTest, ActsAsADumbTerminalWould) {
    const Quirk& quirk = GetParam();
    TerminalRun run = quirk.run;
    if (run.environment.empty()) run.environment = kUtf8;
    if (run.environment != kUtf8 && kLocales.empty()) GTEST_SKIP() << CHESSBOARD_NO_LOCALES;
    const TerminalSession session = RunInTerminal(run);
    const std::string shown = WithoutQuestions(session.screen);
    ASSERT_GE(shown.size(), quirk.screen_ending.size()) << Visible(session.screen);
    EXPECT_EQ(shown.substr(shown.size() - quirk.screen_ending.size()), quirk.screen_ending) << Visible(session.screen);
    EXPECT_EQ(Count(shown, "Input 1-6:"), quirk.menus);
    EXPECT_EQ(session.status, quirk.status);
    EXPECT_EQ(session.signal, quirk.signal);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, "");
    EXPECT_LT(session.until_prompt.count(), 500);  // the menu waits for no answer: well within the patience
    EXPECT_LT(session.until_end.count(), quirk.most_ms);
}

const std::string kMenu = WithCrLf(expected::Utf8Menu());
// Answers that the program never asks for: DA2, XTVERSION, DECRQM and
// kitty's keyboard flags.
const std::string kOtherAnswers = "\x1B[>41;380;0c\x1BP>|XTerm(380)\x1B\\\x1B[?2004;1$y\x1B[?1u";

INSTANTIATE_TEST_SUITE_P(
    ,
    QuirkyTerminalTest,
    testing::Values(
        // A signal ends the program within the second that a terminal is
        // given, wherever in it the signal comes.
        Terminal("SignalIntoTheWaitOfASilentTerminal")
            .Typing("1\r")
            .EndsWith("Input 1-6:1\r\n^C")
            .KilledBy(SIGINT)
            .Within(1400)
            .Playing([](TerminalRun& run) {
                run.terminal.answers = false;
                run.later = {{600, "", SIGINT}};
            }),
        // Ctrl-C typed right ahead of the answers, which the terminal
        // has queued together: the answers are not lost, and the
        // program ends at once.
        Terminal("CtrlCRightAheadOfTheAnswers")
            .Typing("1\r")
            .EndsWith("Input 1-6:1\r\n^C")
            .KilledBy(SIGINT)
            .Within(500)
            .Playing([](TerminalRun& run) { run.typed_when_asked = "\x03"; }),
        // Answers in 8-bit form, raw or in UTF-8, and answers that an
        // earlier program left, are answers too.
        // Raw 8-bit answers come from a terminal of an 8-bit
        // charset; in UTF-8 they are in UTF-8.
        Terminal("EightBitAnswers")
            .Typing("1\r")
            .EndsWith("1\r\n" + Colour("ff/ff/00", "93;40") + WithCrLf(expected::Board("??")))
            .Within(800)
            .Playing([](TerminalRun& run) {
                run.terminal.form = PlayedTerminal::Form::kEightBit;
                run.environment = {"LC_ALL=en_US.ISO-8859-1", "LOCPATH=" + kLocales, "TERM=xterm"};
            }),
        // The byte 0xFF typed (ÿ at a Latin-1 terminal) is a key like any
        // other: the menu again, then the choice.
        Terminal("TopByteIsAKey")
            .Typing("\xFF\r1\r")
            .EndsWith("\xFF\r\n" + WithCrLf(expected::Menu(kLatin1Welcome, std::string(13, '?'))) + "1\r\n" +
                      Colour("ff/ff/00", "93;40") + WithCrLf(expected::Board("??")))
            .Menus(2)
            .Within(800)
            .Playing([](TerminalRun& run) {
                run.environment = {"LC_ALL=en_US.ISO-8859-1", "LOCPATH=" + kLocales, "TERM=xterm"};
            }),
        // At a GBK terminal any byte from 0x80 up may be part of a
        // character: 0xC2 0x9D and 0xC2 0x9C, OSC and ST in 8-bit form
        // (raw, and as UTF-8 writes them), typed while the answers are
        // due, are two characters, not an answer. Each makes one pass of
        // the menu, and 1 Enter the next.
        Terminal("GbkKeysAreKeys")
            .Typing("\xC2\x9D\xC2\x9C"
                    "1\r")
            .EndsWith("\xC2\x9D\xC2\x9C"
                      "1\r\n" +
                      WithCrLf(expected::Menu() + "\n" + expected::Menu()) + "\r\n" + Colour("ff/ff/00", "93;40") +
                      WithCrLf(expected::Board("\xA8\x80")))
            .Menus(3)
            .Within(800)
            .Playing([](TerminalRun& run) {
                run.keys_before_answers = true;
                run.terminal.answers_after_ms = 200;
                run.terminal.block = expected::kFilled;
                run.terminal.block_columns = 2;
                run.environment = {"LC_ALL=zh_CN.GBK", "LOCPATH=" + kLocales, "TERM=xterm"};
            }),
        Terminal("EightBitAnswersInUtf8")
            .Typing("1\r")
            .EndsWith(kMenu + "1\r\n" + kYellowBoard)
            .Within(800)
            .Playing([](TerminalRun& run) { run.terminal.form = PlayedTerminal::Form::kEightBitUtf8; }),
        // A whole set of answers to this program's question, left by a run
        // ended before they came, waits in the input: it came before this
        // run's question, so it is not this run's, and the board waits for
        // the terminal's own, which say each block is two columns.
        Terminal("AnEarlierRunsWholeSetWaiting")
            .Typing("3\r")
            .EndsWith(kMenu + "3\r\n" + Colour("00/00/ff", "94;40") + WithCrLf(expected::Board("█")))
            .Within(800)
            .Playing([](TerminalRun& run) {
                run.typed_ahead = "\x1B[5;1R\x1B[5;2R\x1B[?62;22c";
                run.typed_ahead_unedited = true;
                run.terminal.answers_after_ms = 300;
                run.terminal.block_columns = 2;
            }),
        // An earlier program's answer cut short waits in the input: the
        // first control key (Enter) ends it, and it is dropped, never shown
        // nor chosen; the 5 typed into it goes with it. The Enter then puts
        // the menu out of step, as a stray Enter does, and 55 Enter chooses
        // Purple.
        Terminal("ACutShortLeftoverEndsAtAKey")
            .Typing("5\r55\r")
            .EndsWith("Input 1-6:\r\n55\r\n" + kMenu + "\r\n" + Colour("ff/00/ff", "95;40") +
                      WithCrLf(expected::Utf8Board()))
            .Menus(2)
            .Within(800)
            .Playing([](TerminalRun& run) {
                run.typed_ahead = "\x1B]10;rgb:ff";
                run.typed_ahead_unedited = true;
                run.terminal.answers_after_ms = 300;
            }),
        Terminal("AnEarlierProgramsAnswersFirst")
            .Typing("3\r")
            .EndsWith(kMenu + "3\r\n" + Colour("00/00/ff", "94;40") + WithCrLf(expected::Utf8Board()))
            .Within(800)
            .Playing([](TerminalRun& run) { run.terminal.left_over = "\x1B[?62;22c\x1B[5;1R"; }),
        // Answers the program never asks for (DA2, XTVERSION, DECRQM,
        // kitty's keyboard flags) are answers all the same: left by an
        // earlier program, waiting unshown in the input at the start or
        // arriving with the first question, or sent unasked during the
        // run, ahead of the answers.
        Terminal("AnEarlierProgramsOtherAnswersWaiting")
            .Typing("3\r")
            .EndsWith(kMenu + "3\r\n" + Colour("00/00/ff", "94;40") + WithCrLf(expected::Utf8Board()))
            .Within(800)
            .Playing([](TerminalRun& run) {
                run.typed_ahead = kOtherAnswers;
                run.typed_ahead_unedited = true;
            }),
        Terminal("AnEarlierProgramsOtherAnswersFirst")
            .Typing("3\r")
            .EndsWith(kMenu + "3\r\n" + Colour("00/00/ff", "94;40") + WithCrLf(expected::Utf8Board()))
            .Within(800)
            .Playing([](TerminalRun& run) { run.terminal.left_over = kOtherAnswers; }),
        Terminal("OtherAnswersSentUnasked")
            .Typing("3\r")
            .EndsWith(kMenu + "3\r\n" + Colour("00/00/ff", "94;40") + WithCrLf(expected::Utf8Board()))
            .Within(800)
            .Playing([](TerminalRun& run) { run.typed_when_asked = kOtherAnswers; }),
        // Malformed answers are dropped whole, and a report that nothing
        // asked is an answer still: neither chooses Purple.
        Terminal("MalformedAnswersAndALateReport")
            .Typing("1\r")
            .EndsWith(kMenu + "1\r\n" + kYellowBoard)
            .Within(800)
            .Playing([](TerminalRun& run) {
                run.terminal.left_over = "\x1B[5;;1R\x1B[-5;1R\x1B]4;" + std::string(70, '5') + "\a";
                run.typed_when_asked = "\x1B[5;1R";
            }),
        // Once the answers are in, Ctrl-C at the prompt ends the program.
        Terminal("CtrlCAtThePrompt").Typing("\x03").EndsWith("Input 1-6:^C").KilledBy(SIGINT).Within(500),
        // Ctrl-S holds the output, the echo of 3 with it; Ctrl-C
        // still ends the program, and lets the output go on, the
        // held echo dropped as the terminal drops it.
        Terminal("CtrlCWhileCtrlSHoldsTheOutput")
            .Typing("\x13"
                    "3\x03")
            .EndsWith("Input 1-6:^C")
            .KilledBy(SIGINT)
            .Within(500),
        // Ctrl-S then Ctrl-C at the prompt, with nothing to echo before it:
        // the output goes on, and Ctrl-C is shown.
        Terminal("CtrlCAfterCtrlSAtThePrompt").Typing("\x13\x03").EndsWith("Input 1-6:^C").KilledBy(SIGINT).Within(500),
        // Ctrl-C while the board waits for late answers ends the program
        // there, once they are in: no board, nothing left for the shell.
        Terminal("CtrlCWhileTheBoardWaits")
            .Typing("1\r\x03")
            .EndsWith("Input 1-6:1\r\n^C")
            .KilledBy(SIGINT)
            .Within(900)
            .Playing([](TerminalRun& run) {
                run.terminal.answers_after_ms = 300;
                run.keys_before_answers = true;
            }),
        // Keys typed between Ctrl-Z and the stop are input once it goes on,
        // on the prompt's line shown again.
        Terminal("KeysTypedAfterCtrlZ")
            .Typing("\x1A"
                    "1\r")
            .EndsWith("chessboard\r\n\r 6.Goodbye! Input 1-6:1\r\n" + kYellowBoard)
            .Menus(2)
            .Within(3000),
        // Answers that nothing ends are read as they come, not left for the
        // shell when a signal ends the program.
        Terminal("SignalWithAnswersButNoEnd")
            .Typing("1\r")
            .EndsWith("Input 1-6:1\r\n")
            .KilledBy(SIGTERM)
            .Within(3000)
            .Playing([](TerminalRun& run) {
                run.terminal.answers_attributes = false;
                run.terminal.colours = {{"10", "rgb:ffff/ffff/ffff"}};
                run.later = {{500, "", SIGTERM}};
            }),
        // urxvt ends a string with a bare ESC: Enter after it is a key, and
        // the answer no keys. Enter, then 66 and Enter, as with TERM=dumb:
        // a second menu, then the farewell.
        Terminal("BareEscapeAnswerThenEnter")
            .Typing("\r66\r")
            .EndsWith("\r\n66\r\n" + kMenu + "\r\nGoodbye!\r\n")
            .Menus(2)
            .Within(3000)
            .Playing([](TerminalRun& run) {
                run.terminal.answers_cursor = run.terminal.answers_attributes = false;
                run.terminal.colours = {{"10", "rgb:ffff/ffff/ffff"}};
                run.terminal.bare_escape_ends_strings = true;
            })),
    ByName());

}  // namespace

namespace {

// The terminals users meet beyond xterm's kind, each as the table of
// terminal quirks knows it and played as it behaves: what it answers and
// how late (over a slow link, twice the delay each way), and what the
// program then does: whether it asks, the colours it writes, what is left
// for the shell, how it ends and how soon. `6` Enter `echo LEFT` Enter
// typed at once, or before the start, is the shell's whole.
struct Met {
    const char* name;
    TerminalRun run{};
    bool asked = false;
    std::string colours = "";  // as the terminal got them, where a choice colours
    std::string left_for_shell = "";
    int status = 0, signal = 0;
    long most_ms = 500;  // from the start to the end

    Met& In(std::vector<std::string> variables) {
        run.environment = kUtf8;
        run.environment.insert(run.environment.end(), variables.begin(), variables.end());
        return *this;
    }
    Met& Typing(std::string keys) { return run.keys = std::move(keys), *this; }
    Met& TypingAhead(std::string keys) { return run.typed_ahead = std::move(keys), *this; }
    Met& NoAttributes() { return run.terminal.answers_attributes = false, *this; }
    Met& AnswersAfter(int ms) { return run.terminal.answers_after_ms = ms, *this; }
    Met& BeforeTheAnswers() { return run.keys_before_answers = true, *this; }  // whatever was asked
    Met& Asked() { return asked = true, *this; }
    Met& Colours(std::string sequences) { return colours = std::move(sequences), *this; }
    Met& Leaves(std::string keys) { return left_for_shell = std::move(keys), *this; }
    Met& KilledBy(int killing) { return status = -1, signal = killing, *this; }
    Met& Within(long ms) { return most_ms = ms, *this; }
};
void PrintTo(const Met& row, std::ostream* out) { *out << row.name; }

Met Meeting(const char* name) { return Met{name}; }

const std::vector<std::string> kSsh = {"SSH_CONNECTION=192.0.2.1 50000 192.0.2.2 22"};

class TerminalsMetTest : public testing::TestWithParam<Met> {};

TEST_P(TerminalsMetTest, DrawAndLeaveTheShellItsKeys) {
    const Met& met = GetParam();
    const TerminalSession session = RunInTerminal(met.run);
    EXPECT_EQ(session.questions > 0, met.asked);
    EXPECT_EQ(session.colours, met.colours);
    EXPECT_EQ(session.left_for_shell, met.left_for_shell);
    EXPECT_EQ(session.status, met.status);
    EXPECT_EQ(session.signal, met.signal);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_LT(session.until_end.count(), met.most_ms);
    // Nothing the terminal does not know is printed: only colours are set.
    EXPECT_EQ(Count(WithoutQuestions(session.screen), "\x1B]"), Count(met.colours, "\x1B]")) << Visible(session.screen);
}

const std::string kFarewellThenALine = "6\recho LEFT\r";

INSTANTIATE_TEST_SUITE_P(
    ,
    TerminalsMetTest,
    testing::Values(
        // Emacs's vterm answers as xterm does.
        Meeting("EmacsVtermFarewell").In({"INSIDE_EMACS=vterm"}).Typing(kFarewellThenALine).Leaves("echo LEFT\n"),
        // Emacs's term and ansi-term answer no attributes request and print
        // OSC strings: nothing is asked, and the board is coloured by SGR.
        Meeting("EmacsAnsiTermFarewell")
            .In({"TERM=eterm-color", "INSIDE_EMACS=28.2,term:0.96"})
            .NoAttributes()
            .Typing(kFarewellThenALine)
            .Leaves("echo LEFT\n"),
        Meeting("EmacsAnsiTermBoard")
            .In({"TERM=eterm-color", "INSIDE_EMACS=28.2,term:0.96"})
            .NoAttributes()
            .Typing("3\r")
            .Colours("\x1B[1;34;40m")
            .Within(300),
        // dvtm answers no attributes request and has 8 colours.
        Meeting("DvtmFarewell").In({"TERM=dvtm"}).NoAttributes().Typing(kFarewellThenALine).Leaves("echo LEFT\n"),
        Meeting("DvtmBoard").In({"TERM=dvtm"}).NoAttributes().Typing("3\r").Colours("\x1B[1;34;40m").Within(300),
        // Over ssh: 150 ms each way, then 400.
        Meeting("Ssh150Farewell").In(kSsh).AnswersAfter(300).Typing(kFarewellThenALine).Leaves("echo LEFT\n"),
        Meeting("Ssh400FarewellTypedAhead")
            .In(kSsh)
            .AnswersAfter(800)
            .TypingAhead(kFarewellThenALine)
            .Leaves("echo LEFT\n"),
        // A choice typed ahead with a line behind it: nothing is asked, so
        // that the line stays the shell's; the board is drawn at once.
        Meeting("Ssh400ChoiceTypedAhead")
            .In(kSsh)
            .AnswersAfter(800)
            .TypingAhead("3\rls\r")
            .Colours(Colour("00/00/ff", "94;40"))
            .Leaves("ls\n"),
        // 600 ms each way: the board waits for the answers, and none is
        // left for the shell, nor when Ctrl-C ends the program.
        Meeting("Ssh600Board")
            .In(kSsh)
            .AnswersAfter(1200)
            .Typing("3\r")
            .BeforeTheAnswers()
            .Asked()
            .Colours(Colour("00/00/ff", "94;40"))
            .Within(2500),
        Meeting("Ssh600CtrlC").In(kSsh).AnswersAfter(1200).Typing("3\r\x03").Asked().KilledBy(SIGINT).Within(2500)),
    ByName());

}  // namespace
