// The console's core alone, with no terminal and no clock: driven through
// the program's own loop by a played system (played_system.h). Each case
// is what the terminal sends and when, and what the program does (reads
// its line, needs the answers, draws), with what the core then decided:
// what it wrote, the signals its keys sent, the line the menu got, when
// the program went on (or was ended), and the block's advance. These are
// the timing paths that a real terminal reaches only by luck: a byte just
// after the patience, a stop in the middle of a wait, two signal keys in
// one wait.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "named.h"
#include "played_system.h"
#include "posix/terminal/session.h"

namespace {

const char kBlock[] = "\xE2\x96\x88";  // the full block in UTF-8
const char kPrompt[] = "Input 1-6:";
const char kFilledSquare[] = "\xA8\x80\n";  // in GBK, a board of one square
// What the terminal answers to the question: the cursor before and after
// one block that it draws two columns wide, then its attributes.
const char kTwoColumns[] = "\033[5;11R\033[5;13R\033[?62;22c";

// The settings of a terminal as a shell leaves it.
termios UsersSettings() {
    termios settings{};
    settings.c_iflag = ICRNL | IXON;
    settings.c_oflag = OPOST | ONLCR;
    settings.c_lflag = ISIG | ICANON | IEXTEN | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE;
    settings.c_cc[VINTR] = 0x03;
    settings.c_cc[VQUIT] = 0x1C;
    settings.c_cc[VERASE] = 0x7F;
    settings.c_cc[VKILL] = 0x15;
    settings.c_cc[VEOF] = 0x04;
    settings.c_cc[VSUSP] = 0x1A;
    settings.c_cc[VLNEXT] = 0x16;
    settings.c_cc[VWERASE] = 0x17;
    settings.c_cc[VREPRINT] = 0x12;
    return settings;
}

// The question that goes out with the prompt: the block and the colours.
std::string TheQuestion() {
    char question[kQuestionSize];
    int reports = 0;
    return std::string(question, Question(Measurement{kBlock, sizeof kBlock - 1, true}, question, reports));
}

// What the program does next.
struct Step {
    enum Kind { kAt, kReadsLine, kNeedsAnswers, kDraws } kind;
    Milliseconds at;
};
Step At(Milliseconds at) { return Step{Step::kAt, at}; }
const Step kReadsLine{Step::kReadsLine, 0};
const Step kNeedsAnswers{Step::kNeedsAnswers, 0};  // as `color` does
const Step kDraws{Step::kDraws, 0};                // a filled square, and the end

// The program at a UTF-8 terminal of 80 columns, which is its input: the
// prompt is written before each line is read, as the menu writes it, and
// the question goes out when the answers are needed. The kernel has made
// Enter a line end before the keys come, and makes each line end of the
// echo CR LF after.
class Program {
public:
    explicit Program(const TypedAhead& typed = TypedAhead{0, 0}) {
        session_.Open(Session::Streams{true, true, true, false, KeyCharset::kUtf8},
                      TerminalEnvironment{"xterm", false, false, false});
        EXPECT_TRUE(session_.Begin(
            Opening{UsersSettings(), WindowSize{24, 80}, true, typed.waiting}, kBlock, sizeof kBlock - 1));
        session_.Typed(typed);
    }

    PlayedSystem& system() { return system_; }
    const std::string& line() const { return line_; }
    int ended_by() const { return ended_by_; }

    // Does the steps, until the program would wait for ever or is ended.
    void Does(const std::vector<Step>& steps) {
        try {
            for (const Step& step : steps) Do(step);
        } catch (const PlayedSystem::Idle&) {
        } catch (const PlayedSystem::Ended& ended) {
            ended_by_ = ended.signal;
        }
    }

private:
    void Do(const Step& step) {
        switch (step.kind) {
            case Step::kAt: system_.At(step.at); break;
            case Step::kReadsLine: ReadLine(); break;
            case Step::kNeedsAnswers:
                session_.WantColours();
                Run(session_, system_);
                break;
            case Step::kDraws:
                session_.Write(kFilledSquare);
                Run(session_, system_);
                session_.WantEnd();
                Run(session_, system_);
                break;
        }
    }

    // The prompt, and the menu's line, a byte at a time as the menu takes it.
    void ReadLine() {
        session_.Write(kPrompt);
        Run(session_, system_);
        line_ = "<none>";
        std::string taken;
        for (;;) {
            session_.WantChar();
            Run(session_, system_);
            const int byte = session_.Char();
            if (byte == console::kEndOfInput) break;
            taken += static_cast<char>(byte);
            if (byte == '\n') break;
        }
        line_ = taken.empty() ? "<end>" : taken;
    }

    Session session_;
    PlayedSystem system_;
    std::string line_ = "<none>";  // while more keys are needed
    int ended_by_ = 0;
};

// What the terminal sends, at `at` milliseconds after the question went out.
struct Sent {
    Milliseconds at;
    std::string bytes;
};

struct Exchange {
    const char* name;
    std::vector<Sent> sent;
    std::vector<Step> steps;
    // Then: when the program went on, or was ended, and what the core
    // decided all along.
    Milliseconds went_on_at = 0;
    int ended_by = 0;
    int advance = -3;  // as PlayedSystem has it: -3 where none was set
    // Written, the question and the prompt included. The echo of the
    // line's end goes out with what the program writes after the line, as
    // the menu has it; where the steps end with the line, it is unwritten.
    std::string written = "";
    std::vector<int> signals = {};  // sent by the keys as they came
    std::string line = "<none>";    // the menu's line, "<none>" while more keys are needed
    std::vector<Milliseconds> stopped_at = {};
    std::string unread = "";  // left for the shell
    Milliseconds stop = 0;    // how long a stop lasts

    Exchange& WentOnAt(Milliseconds at) { return went_on_at = at, *this; }
    Exchange& EndedBy(int signal) { return ended_by = signal, *this; }
    Exchange& Advance(int columns) { return advance = columns, *this; }
    Exchange& Writes(std::string bytes) { return written = std::move(bytes), *this; }
    Exchange& Signals(std::vector<int> sent_by_keys) { return signals = std::move(sent_by_keys), *this; }
    Exchange& Line(std::string taken) { return line = std::move(taken), *this; }
    Exchange& StopsFor(Milliseconds milliseconds) { return stop = milliseconds, *this; }
    Exchange& StoppedAt(std::vector<Milliseconds> times) { return stopped_at = std::move(times), *this; }
    Exchange& Leaves(std::string keys) { return unread = std::move(keys), *this; }
};
void PrintTo(const Exchange& row, std::ostream* out) { *out << row.name; }

class ConversationTest : public testing::TestWithParam<Exchange> {};

TEST_P(ConversationTest, DecidesAsTheEventsCome) {
    const Exchange& exchange = GetParam();
    Program program;
    for (const Sent& sent : exchange.sent) program.system().Sends(sent.at, sent.bytes);
    program.system().StopsFor(exchange.stop);
    program.Does(exchange.steps);
    EXPECT_EQ(program.system().written, exchange.written);
    EXPECT_EQ(program.system().signals, exchange.signals);
    EXPECT_EQ(program.system().stopped_at, exchange.stopped_at);
    EXPECT_EQ(program.system().Unread(), exchange.unread);
    EXPECT_EQ(program.line(), exchange.line);
    EXPECT_EQ(program.ended_by(), exchange.ended_by);
    EXPECT_EQ(program.system().now(), exchange.went_on_at);
    EXPECT_EQ(program.system().advance, exchange.advance);
}

// The second question, asked where the cursor is once the first one found
// it too near the right edge: the cursor saved, the block between two
// position requests, two spaces over it, the cursor back, the attributes.
const std::string kAskedAgain = std::string("\0337\033[6n") + kBlock + "\033[6n\0338\0337  \0338\033[c";
const std::string kQ = TheQuestion();
const std::string kPromptAgain = std::string("\r") + kPrompt;  // after a stop

// "1" Enter at once, then a key and Enter every 40 ms from `from` to `to`.
std::vector<Sent> LinesEvery40Ms(Milliseconds from, Milliseconds to) {
    std::vector<Sent> keys = {{0, "1\n"}};
    for (Milliseconds at = from; at <= to; at += 40) keys.push_back(Sent{at, "a\n"});
    return keys;
}

INSTANTIATE_TEST_SUITE_P(
    Events,
    ConversationTest,
    testing::Values(
        // Every answer in: nothing more is awaited, and the block is two columns.
        Exchange{"AnswersInTime", {{20, "3\n"}, {25, kTwoColumns}}, {kReadsLine, kDraws}}
            .WentOnAt(25)
            .Advance(2)
            .Writes(kPrompt + std::string("3\n") + kQ + "[]\n")
            .Line("3\n"),
        // Nothing comes: the wait lasts the patience, counted from the
        // question, and the block's width is the C library's.
        Exchange{"NoAnswerWaitsThePatience", {{400, "3\n"}}, {kReadsLine, kDraws}}
            .WentOnAt(1400)
            .Advance(-1)
            .Writes(kPrompt + std::string("3\n") + kQ + "[]\n")
            .Line("3\n"),
        // Past the patience, only what has come is read: the board does not
        // wait again after `color` waited.
        Exchange{"NoAnswerPastThePatience", {{400, "3\n"}}, {kReadsLine, kNeedsAnswers, At(1500), kDraws}}
            .WentOnAt(1500)
            .Advance(-1)
            .Writes(kPrompt + std::string("3\n") + kQ + "[]\n")
            .Line("3\n"),
        // An answer cut off at the patience's end is waited for a little
        // longer, while bytes still come, and read whole.
        Exchange{"AnswerSplitAtThePatiencesEnd", {{990, "\033[5;11R\033[5;13R\033[?6"}}, {kDraws}}
            .WentOnAt(1040)
            .Advance(-1)
            .Writes(kQ + "[]\n"),
        Exchange{"AnswerEndedJustAfterThePatience", {{990, "\033[5;11R\033[5;13R\033[?6"}, {1030, "2c"}}, {kDraws}}
            .WentOnAt(1030)
            .Advance(2)
            .Writes(kQ + "[]\n"),
        // Bytes that keep coming (a long paste) are read at most a quarter
        // of a second past the patience.
        Exchange{"GraceHasAnEnd", LinesEvery40Ms(960, 1400), {kReadsLine, kNeedsAnswers}}
            .WentOnAt(1250)
            .Writes(kPrompt + std::string("1\n") + kQ)
            .Line("1\n")
            .Leaves("a\na\na\na\n"),
        // A terminal that answers the attributes request and no position
        // request: nothing more can come, and the wait ends with the patience.
        Exchange{"AttributesAloneEndAtThePatience", {{10, "\033[?62c"}}, {kDraws}}.WentOnAt(1000).Advance(-1).Writes(
            kQ + "[]\n"),
        // Near the right edge the block would wrap: it is measured again
        // where the cursor is then, and only that measure counts.
        Exchange{"NearTheEdgeAskedAgain",
                 {{10, "\033[5;79R\033[5;80R\033[?62c"}, {30, "\033[6;1R\033[6;2R\033[?62c"}},
                 {kDraws}}
            .WentOnAt(30)
            .Advance(1)
            .Writes(kQ + kAskedAgain + "[]\n"),
        // A signal key typed while the answers are awaited acts at once;
        // its signal is taken once the wait for the answers is over.
        Exchange{"CtrlCDuringTheWait", {{500, "\x03"}}, {kDraws}}
            .WentOnAt(1000)
            .EndedBy(SIGINT)
            .Writes(kQ + "^C")
            .Signals({SIGINT}),
        // A stop and then Ctrl-C in one wait: both act, in their order,
        // and the ending signal outranks the stop.
        Exchange{"StopAndCtrlCInOneWait", {{100, "\x1a"}, {200, "\x03"}}, {kDraws}}
            .WentOnAt(1000)
            .EndedBy(SIGINT)
            .Writes(kQ + "^Z^C")
            .Signals({SIGTSTP, SIGINT}),
        // Ctrl-Z at the prompt, where no answer is due, stops the program at
        // once; back, the prompt's line is shown anew with the keys typed so far.
        Exchange{"StopAtThePromptTakenAtOnce",
                 {{100, "1"}, {150, "\x1a"}, {5100, "\n"}, {5110, kTwoColumns}},
                 {kReadsLine, kDraws}}
            .StopsFor(4000)
            .StoppedAt({150})
            .WentOnAt(5110)
            .Advance(2)
            .Writes(kPrompt + std::string("1^Z") + kPromptAgain + "1\n" + kQ + "[]\n")
            .Signals({SIGTSTP})
            .Line("1\n"),
        // A stop during the wait waits for the answers; back from it, past
        // the patience, the answers that have come are read without waiting.
        Exchange{"BackFromAStopPastThePatience", {{0, "3\n"}, {100, "\x1a"}, {1500, kTwoColumns}}, {kReadsLine, kDraws}}
            .StopsFor(4000)
            .StoppedAt({1000})
            .WentOnAt(5000)
            .Advance(2)
            .Writes(kPrompt + std::string("3\n") + kQ + "^Z" + kPromptAgain + "[]\n")
            .Signals({SIGTSTP})
            .Line("3\n"),
        // Stopped twice: the prompt's line shown each time.
        Exchange{"SecondStop", {{100, "\x1a"}, {300, "\x1a"}, {500, "2\n"}}, {kReadsLine}}
            .StopsFor(100)
            .StoppedAt({100, 300})
            .WentOnAt(500)
            .Writes(kPrompt + std::string("^Z") + kPromptAgain + "^Z" + kPromptAgain + "2")
            .Signals({SIGTSTP, SIGTSTP})
            .Line("2\n"),
        // Keys typed among the answers are no answers: the answers are
        // taken out from among them, and the board is drawn as measured.
        Exchange{"KeysAmongTheAnswers",
                 {{0, "3\n"}, {10, "\033[5;11R4"}, {20, "\033[5;13R\n\033[?62;22c"}},
                 {kReadsLine, kDraws}}
            .WentOnAt(20)
            .Advance(2)
            .Writes(kPrompt + std::string("3\n") + kQ + "[]\n")
            .Line("3\n"),
        // Keys read while the program waited for the answers, before the
        // menu's first line was asked for, are edited once.
        Exchange{"KeysReadBeforeTheFirstLine", {{10, "3"}, {1100, "\n"}}, {kNeedsAnswers, kReadsLine}}
            .WentOnAt(1100)
            .Writes(kQ + kPrompt + "3")
            .Line("3\n"),
        // A line the user has begun to type as the answers come is read
        // whole, so that the shell never gets the rest of it; the next line
        // is the shell's.
        Exchange{"ABegunLineIsReadWhole",
                 {{0, "3\n"}, {5, "ech"}, {10, kTwoColumns}, {300, "o LEFT\n"}, {400, "ls\n"}},
                 {kReadsLine, kDraws}}
            .WentOnAt(300)
            .Advance(2)
            .Writes(kPrompt + std::string("3\n") + kQ + "[]\n")
            .Line("3\n")
            .Leaves("ls\n"),
        // The farewell needs no answers: nothing is asked, and the keys
        // after the choice's line are the shell's.
        Exchange{"NothingAskedForTheFarewell", {{0, "6\necho LEFT\n"}}, {kReadsLine}}
            .Writes(kPrompt + std::string("6"))
            .Line("6\n")
            .Leaves("echo LEFT\n"),
        // Answers an earlier program left, which come before the question,
        // are never keys and never this program's.
        Exchange{"AnEarlierProgramsAnswersAreNotTheseOnes",
                 {{0, "\033[5;79R\033[5;80R\033[?62c3\n"}, {20, kTwoColumns}},
                 {kReadsLine, kDraws}}
            .WentOnAt(20)
            .Advance(2)
            .Writes(kPrompt + std::string("3\n") + kQ + "[]\n")
            .Line("3\n")),
    ByName());

// Keys typed before the start stay in the terminal until the menu needs
// them, and the question waits for them: its answers would queue behind.
TEST(ConversationTypedAheadTest, NothingIsAskedWhileKeysTypedAheadWait) {
    Program program(TypedAhead{6, 6});  // "3\nls\n", shown by the terminal
    program.system().Sends(0, "3\nls\n");
    program.Does({kReadsLine, kDraws});
    EXPECT_EQ(program.line(), "3\n");
    // The keys are not shown again; the board is drawn as the C library
    // says, at once, and the other line is the shell's.
    EXPECT_EQ(program.system().written, kPrompt + std::string("\n[]\n"));  // the prompt's line ended
    EXPECT_EQ(program.system().advance, -1);
    EXPECT_EQ(program.system().now(), 0);
    EXPECT_EQ(program.system().Unread(), "ls\n");
}

// Once they are all read, the question goes out where it is needed: after
// the prompt's line, which the terminal showed ended already, is ended,
// at the start of the line where the board begins.
TEST(ConversationTypedAheadTest, TheQuestionWaitsForKeysTypedAhead) {
    Program program(TypedAhead{2, 2});  // "6\n", shown by the terminal
    program.system().Sends(0, "6\n");
    program.system().At(5);
    program.Does({kReadsLine});
    EXPECT_EQ(program.line(), "6\n");
    EXPECT_EQ(program.system().written, kPrompt);
    // The patience counts from the question.
    program.Does({kDraws});
    EXPECT_EQ(program.system().written, kPrompt + std::string("\n") + kQ + "[]\n");
    EXPECT_EQ(program.system().now(), 1005);
}

// A Ctrl-C typed ahead after literal next was shown by the terminal as a
// key of the line: read while the program waits, it sends no signal.
TEST(ConversationTypedAheadTest, ALiteralCtrlCTypedAheadSendsNoSignal) {
    Program program(TypedAhead{0, 2});
    program.system().Sends(0, "\x16\x03");
    program.Does({kNeedsAnswers});
    EXPECT_EQ(program.system().signals, std::vector<int>{});
    EXPECT_EQ(program.ended_by(), 0);
}

// Keys read while the menu had not yet asked for its next line find room
// where the keys already taken were: a full room of them, all kept.
TEST(ConversationKeysTest, KeysAlreadyTakenMakeRoom) {
    Program program;
    program.system().Sends(0, "1\n2");
    std::string meanwhile = "\n";
    for (int line = 0; line < 2080; ++line) meanwhile += "3\n";  // with the "2" kept, the room is full
    program.system().Sends(10, meanwhile);
    program.Does({kReadsLine});
    ASSERT_EQ(program.line(), "1\n");
    program.Does({At(10), kNeedsAnswers, kReadsLine});
    EXPECT_EQ(program.line(), "2\n");
    int lines = 0;
    for (program.Does({kReadsLine}); program.line() == "3\n"; program.Does({kReadsLine})) ++lines;
    EXPECT_EQ(lines, 2080);
}

}  // namespace
