// Terminals answer in their own ways and times, and users type and signal
// meanwhile; whatever they do, the program acts as with TERM=dumb, the
// menu comes at once, the settings come back and nothing is left for the
// shell.
#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>
#include <utility>

#include "expected.h"
#include "named.h"
#include "run_in_terminal.h"
#include "terminal_cases.h"

namespace {

using expected::Colour;
using expected::WithCrLf;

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
