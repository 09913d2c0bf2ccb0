// The conversation with the terminal alone, with no terminal and no clock:
// each case is a sequence of events (the program's output, bytes from the
// terminal at a given time, a return from a stop) with what the
// conversation then decides: what it writes, the signals its keys send, the
// line it hands the menu, how long it would still wait for answers, and the
// block's advance. These are the timing paths that a real terminal reaches
// only by luck: a byte just after the patience, a stop in the middle of a
// wait, two signal keys in one wait.
#include "posix/terminal/conversation.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <ostream>
#include <string>
#include <vector>

#include "named.h"

namespace {

const char kBlock[] = "\xE2\x96\x88";  // the full block in UTF-8
const char kPrompt[] = "Input 1-6:";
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

// What happens, at `at` milliseconds after the question went out.
struct Event {
    enum Kind { kBytes, kKeysMeanwhile, kResumed } kind;
    Milliseconds at;
    std::string bytes;
};

Event Bytes(Milliseconds at, std::string bytes) { return Event{Event::kBytes, at, std::move(bytes)}; }
// Bytes read while the program waits for the answers, or for its output.
Event Meanwhile(Milliseconds at, std::string bytes) { return Event{Event::kKeysMeanwhile, at, std::move(bytes)}; }
Event Resumed(Milliseconds at) { return Event{Event::kResumed, at, ""}; }

struct Exchange {
    const char* name;
    std::vector<Event> events;
    // Then: the wait that is left at `asked_at` (-1: none), and what the
    // conversation decided all along.
    Milliseconds asked_at = 0;
    Milliseconds wait_left = -1;
    int advance = -1;
    std::string written = "";       // to the terminal, after the question and the prompt
    std::vector<int> signals = {};  // sent by the keys as they came
    std::string line = "<none>";    // the menu's line, "<none>" while more keys are needed

    Exchange& AskedAt(Milliseconds at) { return asked_at = at, *this; }
    Exchange& Waits(Milliseconds left) { return wait_left = left, *this; }
    Exchange& Advance(int columns) { return advance = columns, *this; }
    Exchange& Writes(std::string bytes) { return written = std::move(bytes), *this; }
    Exchange& Signals(std::vector<int> sent) { return signals = std::move(sent), *this; }
    Exchange& Line(std::string taken) { return line = std::move(taken), *this; }
};
void PrintTo(const Exchange& row, std::ostream* out) { *out << row.name; }

// A conversation at a UTF-8 terminal of 80 columns whose keys it edits:
// the question goes out with the prompt at 0. The kernel has made Enter a
// line end before the keys come, and makes each line end of the echo CR LF
// after.
class Talk {
public:
    Talk() {
        conversation_.SetKeys(KeyCharset::kUtf8);
        conversation_.Begin(Opening{UsersSettings(), WindowSize{24, 80}, true},
                            Measurement{kBlock, sizeof kBlock - 1, false});
        conversation_.Typed(TypedAhead{0, 0});
        char question[kQuestionSize];
        EXPECT_GT(conversation_.TakeQuestion(question, 0), 0U);
        conversation_.Output(kPrompt, sizeof kPrompt - 1);
    }

    void Play(const Event& event) {
        if (event.kind == Event::kResumed) {
            conversation_.Resumed();
        } else {
            const auto reading =
                event.kind == Event::kBytes ? Conversation::Reading::kLine : Conversation::Reading::kMeanwhile;
            if (event.kind == Event::kKeysMeanwhile) conversation_.AwaitBegins();
            // The shell reads a byte at a time.
            for (char byte : event.bytes) conversation_.Received(event.at, &byte, 1, reading);
        }
        Collect();
    }

    // The line the keys make, as the menu would take it.
    std::string Line() {
        char buffer[LineEditor::kLineSize];
        for (;;) {
            std::size_t length = 0;
            const Conversation::Next next = conversation_.TakeLine(buffer, sizeof buffer, length);
            Collect();
            if (next == Conversation::Next::kLine) return std::string(buffer, length);
            if (next == Conversation::Next::kEnd) return "<end>";
            if (next == Conversation::Next::kRead) return "<none>";
        }
    }

    Conversation& conversation() { return conversation_; }
    const std::string& written() const { return written_; }
    const std::vector<int>& signals() const { return signals_; }

private:
    void Collect() {
        for (int signal = conversation_.TakeSignal(); signal != 0; signal = conversation_.TakeSignal()) {
            signals_.push_back(signal);
        }
        written_.append(conversation_.outbox().bytes(), conversation_.outbox().size());
        conversation_.outbox().Drop(conversation_.outbox().size());
    }

    Conversation conversation_;
    std::string written_;
    std::vector<int> signals_;
};

class ConversationTest : public testing::TestWithParam<Exchange> {};

TEST_P(ConversationTest, DecidesAsTheEventsCome) {
    const Exchange& exchange = GetParam();
    Talk talk;
    for (const Event& event : exchange.events) talk.Play(event);
    EXPECT_EQ(talk.signals(), exchange.signals);  // as the events came, before the menu asks for a line
    EXPECT_EQ(talk.Line(), exchange.line);
    EXPECT_EQ(talk.conversation().AwaitFor(exchange.asked_at), exchange.wait_left);
    EXPECT_EQ(talk.conversation().advance(), exchange.advance);
    EXPECT_EQ(talk.written(), exchange.written);
}

// The second question, asked where the cursor is once the first one found
// it too near the right edge: the cursor saved, the block between two
// position requests, two spaces over it, the cursor back, the attributes.
const std::string kAskedAgain = std::string("\0337\033[6n") + kBlock + "\033[6n\0338\0337  \0338\033[c";

INSTANTIATE_TEST_SUITE_P(
    Events,
    ConversationTest,
    testing::Values(
        // Every answer in: nothing more is awaited, and the block is two columns.
        Exchange{"AnswersInTime", {Bytes(10, kTwoColumns)}}.AskedAt(20).Advance(2),
        // Nothing comes: the wait lasts the patience, counted from the
        // question, and then reads only what has come.
        Exchange{"NoAnswerWaitsThePatience", {}}.AskedAt(400).Waits(600),
        Exchange{"NoAnswerPastThePatience", {}}.AskedAt(1000).Waits(0),
        // An answer cut off at the patience's end is waited for a little
        // longer, while bytes still come, and read whole.
        Exchange{"AnswerSplitAtThePatiencesEnd", {Meanwhile(990, "\033[5;11R\033[5;13R\033[?6")}}.AskedAt(1000).Waits(
            40),
        Exchange{"AnswerEndedJustAfterThePatience",
                 {Meanwhile(990, "\033[5;11R\033[5;13R\033[?6"), Meanwhile(1030, "2c")}}
            .AskedAt(1030)
            .Advance(2),
        // Bytes that keep coming (a long paste) are read at most a quarter
        // of a second past the patience.
        Exchange{"GraceHasAnEnd", {Meanwhile(1200, "a"), Meanwhile(1240, "b")}}.AskedAt(1245).Waits(5).Writes("ab"),
        // A terminal that answers the attributes request and no position
        // request: nothing more can come, and the wait ends with the patience.
        Exchange{"AttributesAloneEndAtThePatience", {Meanwhile(10, "\033[?62c")}}.AskedAt(1000),
        // Near the right edge the block would wrap: it is measured again
        // where the cursor is then, and only that measure counts.
        Exchange{"NearTheEdgeAskedAgain",
                 {Meanwhile(10, "\033[5;79R\033[5;80R\033[?62c"), Meanwhile(30, "\033[6;1R\033[6;2R\033[?62c")}}
            .AskedAt(40)
            .Advance(1)
            .Writes(kAskedAgain),
        // A signal key typed while the answers are awaited acts at once;
        // the wait goes on for the answers.
        Exchange{"CtrlCDuringTheWait", {Meanwhile(500, "\x03")}}.AskedAt(500).Waits(500).Writes("^C").Signals({SIGINT}),
        // A stop and then Ctrl-C in one wait: both act, in their order.
        Exchange{"StopAndCtrlCInOneWait", {Meanwhile(100, "\x1a"), Meanwhile(200, "\x03")}}
            .AskedAt(200)
            .Waits(800)
            .Writes("^Z^C")
            .Signals({SIGTSTP, SIGINT}),
        // Back from a stop that outlasted the patience: the prompt's line
        // shown anew with the keys typed so far, and the answers that have
        // come read without waiting.
        Exchange{"BackFromAStopPastThePatience", {Bytes(100, "1"), Meanwhile(150, "\x1a"), Resumed(5000)}}
            .AskedAt(5000)
            .Waits(0)
            .Writes(std::string("^Z\r") + kPrompt + "1")
            .Signals({SIGTSTP}),
        // Stopped twice: the prompt's line shown each time.
        Exchange{"SecondStop", {Meanwhile(100, "\x1a"), Resumed(200), Meanwhile(300, "\x1a"), Resumed(400)}}
            .AskedAt(400)
            .Waits(600)
            .Writes(std::string("^Z\r") + kPrompt + "^Z\r" + kPrompt)
            .Signals({SIGTSTP, SIGTSTP}),
        // Keys typed while the answers are awaited wait for the menu, with
        // the answers taken out from among them.
        Exchange{"KeysAmongTheAnswers", {Meanwhile(10, "\033[5;11R3"), Meanwhile(20, "\033[5;13R\n\033[?62;22c")}}
            .AskedAt(30)
            .Advance(2)
            .Writes("3\n")
            .Line("3\n"),
        // Keys read while the output was held, before the menu's first
        // line was asked for, are edited once.
        Exchange{"KeysReadBeforeTheFirstLine", {Meanwhile(10, "3")}}.AskedAt(20).Waits(980).Writes("3"),
        // Answers that come late, among the keys of the line itself, are
        // never part of it.
        Exchange{"LateAnswersAmongTheKeys", {Bytes(10, "4"), Bytes(1500, kTwoColumns), Bytes(1510, "\n")}}
            .AskedAt(1510)
            .Advance(2)
            .Writes("4\n")
            .Line("4\n")),
    ByName());

// Keys typed before the start stay in the terminal until the menu needs
// them, and the question waits for them: its answers would queue behind.
TEST(ConversationTypedAheadTest, TheQuestionWaitsForKeysTypedAhead) {
    Conversation conversation;
    conversation.SetKeys(KeyCharset::kUtf8);
    ASSERT_TRUE(conversation.Begin(Opening{UsersSettings(), WindowSize{24, 80}, true},
                                   Measurement{kBlock, sizeof kBlock - 1, false}));
    conversation.Typed(TypedAhead{2, 2});  // "6\n", shown by the terminal
    char question[kQuestionSize];
    EXPECT_EQ(conversation.TakeQuestion(question, 0), 0U);
    conversation.Received(5, "6", 1, Conversation::Reading::kLine);
    EXPECT_EQ(conversation.TakeQuestion(question, 5), 0U);
    conversation.Received(6, "\n", 1, Conversation::Reading::kLine);
    // Both read: the question goes out at once, and the keys are not shown again.
    EXPECT_GT(conversation.outbox().size(), 0U);
    char line[LineEditor::kLineSize];
    std::size_t length = 0;
    ASSERT_EQ(conversation.TakeLine(line, sizeof line, length), Conversation::Next::kLine);
    EXPECT_EQ(std::string(line, length), "6\n");
    EXPECT_TRUE(conversation.line_typed_before());
    EXPECT_EQ(conversation.AwaitFor(6), 1000);
}

// A Ctrl-C typed ahead after literal next was shown by the terminal as a
// key of the line: read while the program waits, it sends no signal.
TEST(ConversationTypedAheadTest, ALiteralCtrlCTypedAheadSendsNoSignal) {
    Conversation conversation;
    conversation.SetKeys(KeyCharset::kUtf8);
    ASSERT_TRUE(conversation.Begin(Opening{UsersSettings(), WindowSize{24, 80}, true},
                                   Measurement{kBlock, sizeof kBlock - 1, false}));
    conversation.Typed(TypedAhead{0, 2});
    conversation.Received(0, "\x16\x03", 2, Conversation::Reading::kMeanwhile);
    EXPECT_EQ(conversation.TakeSignal(), 0);
}

// Keys read while the menu had not yet asked for its next line find room
// where the keys already taken were: a full room of them, all kept.
TEST(ConversationKeysTest, KeysAlreadyTakenMakeRoom) {
    Talk talk;
    talk.Play(Bytes(0, "1\n2"));
    ASSERT_EQ(talk.Line(), "1\n");
    std::string meanwhile = "\n";
    for (int line = 0; line < 2080; ++line) meanwhile += "3\n";  // with the "2" kept, the room is full
    talk.Play(Meanwhile(10, meanwhile));
    EXPECT_EQ(talk.Line(), "2\n");
    int lines = 0;
    while (talk.Line() == "3\n") ++lines;
    EXPECT_EQ(lines, 2080);
}

}  // namespace
