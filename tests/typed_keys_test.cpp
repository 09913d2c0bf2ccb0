// Keys at the program's terminal: typed before it starts, as the menu
// comes, while the answers are late or held, and after the choice, each
// shown once and taken no further than the lines the program needs.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "expected.h"
#include "named.h"
#include "run_in_terminal.h"
#include "terminal_cases.h"

namespace {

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

}  // namespace
