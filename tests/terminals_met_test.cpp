// The terminals users meet beyond xterm's kind, each as the table of
// terminal quirks knows it and played as it behaves: what it answers and
// how late (over a slow link, twice the delay each way), and what the
// program then does: whether it asks, the colours it writes, what is left
// for the shell, how it ends and how soon. `6` Enter `echo LEFT` Enter
// typed at once, or before the start, is the shell's whole.
#include <gtest/gtest.h>
#include <signal.h>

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
