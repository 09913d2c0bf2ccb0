// The terminal layer's translations: GBK to the terminal's charset, `color`
// to escape sequences (where the terminal answered nothing about its
// colours; the played terminal tries the rest), the terminal's answers told
// from the keys, and the filled square's rule.
#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <utility>
#include <vector>

#include "console/square.h"
#include "expected.h"
#include "posix/gbk-to-terminal.h"
#include "posix/terminal/colours.h"
#include "posix/terminal/replies.h"

namespace {

// One converter, fed a piece at a time. This process keeps the C locale,
// which cannot tell how wide the full block is: blocks are widened.
class Converter {
public:
    explicit Converter(const char* codeset) : usable_(converter_.Open(codeset)) {}
    ~Converter() {
        if (usable_) converter_.Close();
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool usable() const { return usable_; }
    std::string Block() {
        char block[GbkToTerminal::kMaxEncoded];
        return std::string(block, converter_.Block(block));
    }
    void SetBlockAdvance(int columns) { converter_.SetBlockAdvance(columns); }
    std::string Convert(const std::string& bytes) {
        char out[GbkToTerminal::kMaxOutput];
        return std::string(out, converter_.Convert(bytes.data(), bytes.size(), out).length);
    }

private:
    GbkToTerminal converter_{};
    bool usable_;
};

TEST(GbkToTerminalTest, CharacterSplitBetweenWritesIsConvertedWhole) {
    Converter utf8("UTF-8");
    ASSERT_TRUE(utf8.usable());
    EXPECT_EQ(utf8.Convert("***\xBB"), "***");
    EXPECT_EQ(utf8.Convert("\xB6\xD3"), "欢");
    EXPECT_EQ(utf8.Convert("\xAD"), "迎");
    EXPECT_EQ(utf8.Convert("\xA8\x80  \xA8"), "██  ");
    EXPECT_EQ(utf8.Convert("\x80\n"), "██\n");
}

// While the terminal is being measured, conversion stops before the first
// filled square, even one whose first byte came in the call before, and
// goes on with the measure's width.
TEST(GbkToTerminalTest, StopsBeforeAFilledSquareUntilMeasured) {
    GbkToTerminal converter;
    ASSERT_TRUE(converter.Open("UTF-8"));
    char out[GbkToTerminal::kMaxOutput];
    const char text[] = "ab\xA8\x80 \xA8\x80";
    GbkToTerminal::Converted converted = converter.Convert(text, 6, out, true);
    EXPECT_EQ(converted.taken, 2u);
    EXPECT_EQ(std::string(out, converted.length), "ab");
    converter.SetBlockAdvance(2);
    converted = converter.Convert(text + 2, 3, out);
    EXPECT_EQ(converted.taken, 3u);
    EXPECT_EQ(std::string(out, converted.length), "\xE2\x96\x88 ");

    converted = converter.Convert(text + 5, 1, out, true);  // half a square: held as a character cut off
    EXPECT_EQ(converted.taken, 1u);
    converted = converter.Convert(text + 6, 1, out, true);
    EXPECT_EQ(converted.taken, 0u);
    EXPECT_EQ(converted.length, 0u);
    converter.SetBlockAdvance(1);
    converted = converter.Convert(text + 6, 1, out);
    EXPECT_EQ(converted.taken, 1u);
    EXPECT_EQ(std::string(out, converted.length), "\xE2\x96\x88\xE2\x96\x88");
    converter.Close();
}

// Each case: the terminal's charset, then what it gets for the greeting's
// first characters, a filled square, and bytes that are no GBK (0xFF, and
// a lead byte without its trail byte).
TEST(GbkToTerminalTest, EachCharsetGetsItsOwnBytes) {
    struct Case {
        const char* codeset;
        std::string greeting, filled;
    };
    const Case cases[] = {
        {"UTF-8", "***欢迎", "██"},
        {"ANSI_X3.4-1968", "***欢迎", "██"},      // glibc's C locale
        {"ASCII", "***欢迎", "██"},               // musl's
        {"GB2312", "***\xBB\xB6\xD3\xAD", "??"},  // lacks the block
        {"ISO-8859-1", "***??", "??"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codeset);
        Converter converter(c.codeset);
        ASSERT_TRUE(converter.usable());
        EXPECT_EQ(converter.Convert("***\xBB\xB6\xD3\xAD"), c.greeting);
        EXPECT_EQ(converter.Convert("\xA8\x80"), c.filled);
        // What is no GBK becomes the replacement character where the
        // terminal is UTF-8 (the charsets with the block here), ? elsewhere.
        const bool utf8 = c.filled == "██";
        EXPECT_EQ(converter.Convert("A\xFF"
                                    "B\xBB\n"),
                  utf8 ? "A\uFFFDB\uFFFD\n" : "A?B?\n");
    }
}

// Once the terminal has measured the full block, its advance decides each
// filled square; a GBK terminal's bytes are otherwise left as they are.
TEST(GbkToTerminalTest, MeasuredAdvanceDecidesTheFilledSquare) {
    // Measured, a square is one block where it takes two columns, two
    // where it takes one.
    struct Case {
        const char* codeset;
        std::string block, unmeasured;
    };
    const Case cases[] = {
        {"UTF-8", "█", "██"},
        {"GBK", "\xA8\x80", "\xA8\x80"},
        {"GB18030", "\xA8\x80", "\xA8\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codeset);
        Converter converter(c.codeset);
        ASSERT_TRUE(converter.usable());
        EXPECT_EQ(converter.Block(), c.block);
        EXPECT_EQ(converter.Convert("\xA8\x80 \xBB"), c.unmeasured + " ");
        EXPECT_EQ(converter.Convert("\xB6\xA8"), c.codeset == std::string("UTF-8") ? "欢" : "\xBB\xB6");
        converter.SetBlockAdvance(2);
        EXPECT_EQ(converter.Convert("\x80\n"), c.block + "\n");  // the block cut in two
        converter.SetBlockAdvance(1);
        const std::string not_gbk = c.codeset == std::string("UTF-8") ? "\uFFFD" : "\xFF";  // as it was
        EXPECT_EQ(converter.Convert("\xA8\x80\xFF"), c.block + c.block + not_gbk);
        converter.SetBlockAdvance(0);
        EXPECT_EQ(converter.Convert("\xA8\x80"), "??");
    }
}

TEST(GbkToTerminalTest, CharsetWithoutTheBlockHasNoneToMeasure) {
    Converter converter("ISO-8859-1");
    ASSERT_TRUE(converter.usable());
    EXPECT_EQ(converter.Block(), "");
}

TEST(GbkToTerminalTest, UnknownCharsetCannotBeOpened) {
    Converter converter("NO-SUCH-CHARSET");
    EXPECT_FALSE(converter.usable());
}

// The most that one call may take, of what grows most, fits the room the
// caller gives for it.
TEST(GbkToTerminalTest, LargestInputFitsTheOutput) {
    std::string blocks, widened, invalid, replaced;
    for (std::size_t i = 0; i < GbkToTerminal::kMaxInput / 2; ++i) {
        blocks += "\xA8\x80";
        widened += "██";
        invalid += "\xFF\xFF";
        replaced += "\uFFFD\uFFFD";
    }
    Converter converter("UTF-8");
    EXPECT_EQ(converter.Convert(blocks), widened);
    EXPECT_EQ(converter.Convert(invalid), replaced);
}

// What a terminal sends back, a piece at a time, among the keys typed
// meanwhile: the Escape key, arrows and report-like keys included. Each
// case asks one question (two reports, then the attributes that end it) of
// a 24 x 80 window, unless it says otherwise.
// Bytes a terminal sends, read in pieces after `questions` questions of two
// position requests each: the reports, the keys and how many questions are
// still due after them.
struct ReadingCase {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<std::pair<int, int>> reports = {};  // 0, 0: outside the window
    std::string keys = "";
    int due_after = 0;
    int questions = 1;
    KeyCharset charset = KeyCharset::kOther;  // of the keys

    ReadingCase& Reports(std::vector<std::pair<int, int>> taken) { return reports = std::move(taken), *this; }
    ReadingCase& Keys(std::string left) { return keys = std::move(left), *this; }
    ReadingCase& Due(int due) { return due_after = due, *this; }
    ReadingCase& Questions(int asked) { return questions = asked, *this; }
    ReadingCase& In(KeyCharset keys_charset) { return charset = keys_charset, *this; }
};

ReadingCase Reading(const char* name, std::vector<std::string> pieces) { return ReadingCase{name, std::move(pieces)}; }

TEST(TerminalRepliesTest, TakesAnswersOutOfTheKeys) {
    const ReadingCase cases[] = {
        Reading("Plain", {"\x1B[3;1R\x1B[3;3R\x1B[?62;22c"}).Reports({{3, 1}, {3, 3}}),
        Reading("Split", {"\x1B", "[12", ";1", "R\x1B[12;2", "R\x1B[", "?6", "2;22c"}).Reports({{12, 1}, {12, 2}}),
        Reading("KeysAround", {"6\n\x1B[1;1R", "x\x1B[1;3R7\x1B[?62;22c8"}).Reports({{1, 1}, {1, 3}}).Keys("6\nx78"),
        Reading("EscapeKeyFirst", {"\x1B\x1B[1;1R"}).Reports({{1, 1}}).Keys("\x1B").Due(1),
        Reading("ArrowKey", {"\x1B[A\x1B[2;5R"}).Reports({{2, 5}}).Keys("\x1B[A").Due(1),
        // Sequences that end in R answer the position request: malformed,
        // they are dropped whole; other sequences are keys.
        Reading("MalformedReports",
                {"\x1B[;R\x1B[1;2;3R\x1B[5R\x1B[-5;1R\x1B[5;;1R\x1B[5;1" + std::string(1, '\0') + "R\x1B[1n"})
            .Keys("\x1B[1n")
            .Due(1),
        Reading("CutShortByAnother", {"\x1B[5;\x1B[2;3R\x1B[?6", "2\x1B[?62;22c"}).Reports({{2, 3}}).Due(1),
        Reading("OverlongReport", {"\x1B[1;" + std::string(100, '5'), "R7"}).Keys("7").Due(1),
        Reading("CutOffWaits", {"\x1B[1;1R\x1B[1;"}).Reports({{1, 1}}).Due(1),
        Reading("OutsideTheWindow", {"\x1B[25;1R\x1B[1;81R\x1B[0;1R"}).Reports({{0, 0}, {0, 0}, {0, 0}}).Due(1),
        Reading("BeyondInt", {"\x1B[1;2147483648R\x1B[1;4294967297R\x1B[99999999999999999999;1R"})
            .Reports({{0, 0}, {0, 0}, {0, 0}})
            .Due(1),
        Reading("LastColumn", {"\x1B[24;80R"}).Reports({{24, 80}}).Due(1),
        // Once a position has been asked, a key like a report (xterm's
        // Ctrl-F3) is a report, as late as it comes.
        Reading("ReportLikeKeyAfterTheAnswers", {"\x1B[1;5R\x1B[1;6R\x1B[?62;22c\x1B[1;5R"})
            .Reports({{1, 5}, {1, 6}, {1, 5}}),
        // Nothing asked: a report is keys, but a string, which no key sends, is
        // an answer still (GNU screen's come after its own).
        Reading("NothingAsked", {"\x1B[1;1R\x1B]11;rgb:0/0/0\x07"}).Keys("\x1B[1;1R").Questions(0),
        Reading("AltBracketIsKeys", {"\x1B]1\n"}).Keys("\x1B]1\n").Questions(0),
        // Alt-_ then Alt-z: no string but OSC ends with a bare ESC.
        Reading("AltUnderscoreThenAltZIsKeys", {"\x1B_\x1Bz"}).Keys("\x1B_\x1Bz").Due(1),
        // No answer is empty: an introducer that another follows is a key.
        Reading("AltUnderscoreTwiceIsKeys", {"\x1B_\x1B_z\r"}).Keys("\x1B_\x1B_z\r").Due(1),
        Reading("AltBracketThenAltZIsKeys", {"\x1B]\x1Bz"}).Keys("\x1B]\x1Bz").Due(1),
        Reading("AltUnderscoreThenCtrlGIsKeys", {"\x1B_\a"}).Keys("\x1B_\a").Due(1),
        // DEL and characters beyond ASCII are in no answer: keys, as they come.
        Reading("AltUnderscoreThenDeleteIsKeys", {"\x1B_\x7F\a"}).Keys("\x1B_\x7F\a").Due(1),
        Reading("AltUnderscoreThenACharacterIsKeys", {"\x1B_\xE4\xB8\x9D\a"}).Keys("\x1B_\xE4\xB8\x9D\a").Due(1),
        // An earlier program's answer cut short, then keys: the first
        // control key ends it, and it is dropped; the key is a key.
        Reading("CutShortStringThenEnter", {"\x1B]10;rgb:ff", "5\r"}).Keys("\r").Due(1),
        Reading("CutShortAttributesThenEnter", {"\x1B[?6", "5\r"}).Keys("\r").Due(1),
        Reading("CutShortStringThenCtrlC", {"\x1B]4;12;rgb:5c5c/", "\x03"}).Keys("\x03").Due(1),
        Reading("TwoQuestions", {"\x1B[1;80R\x1B[1;80R\x1B[?62;22c\x1B[2;1R\x1B[2;3R\x1B[?62;22c"})
            .Reports({{1, 80}, {1, 80}, {2, 1}, {2, 3}})
            .Questions(2),
        // Strings, ended by ST, BEL, or a bare ESC (urxvt).
        Reading("Strings",
                {"\x1B]10;rgb:ffff/ffff/ffff\x1B\\",
                 "\x1B]11;rgb:0/0/0\x07\x1B]4;12;rgb:5c/5c/ff\x1B",
                 "\x1B[1;1R\x1B[1;2R\x1B[?6c"})
            .Reports({{1, 1}, {1, 2}}),
        Reading("TooLongForAnAnswer",
                {"\x1B]" + std::string(70, '4') +
                 "\x07"
                 "1\x1B]" +
                 std::string(70, '5') +
                 "\x1B\\"
                 "2"})
            .Keys("12")
            .Due(1),
        Reading("TooLongWithPossibleEnds",
                {"\x1B]" + std::string(70, '\xC2') +
                 "\x07"
                 "1"})
            .Keys("1")
            .Due(1),
        Reading("StringWithANul",
                {"\x1B]10;rgb:0" + std::string(1, '\0') +
                 "/0/0\x07"
                 "3"})
            .Keys("3")
            .Due(1),
        // A bare ESC ends a string whatever follows it, Enter included, and
        // what follows is a key again.
        Reading("BareEscapeThenEnter", {"\x1B]10;rgb:ffff/ffff/ffff\x1B", "\n"}).Keys("\n").Due(1),
        Reading("BareEscapeThenTab", {"\x1B]10;rgb:ffff/ffff/ffff\x1B\t6\n"}).Keys("\t6\n").Due(1),
        // The longest answer is 64 bytes with any end; one more is keys.
        Reading("LongestEndedByBel", {"\x1B]" + std::string(61, 'x') + "\x07"}).Due(1),
        Reading("LongestEndedBySt", {"\x1B]" + std::string(60, 'x') + "\x1B\\"}).Due(1),
        Reading("LongestEndedByBareEscape", {"\x1B]" + std::string(61, 'x') + "\x1B", "6"}).Keys("6").Due(1),
        // Longer ones are no answer a terminal gives: dropped whole all the same.
        Reading("LongerEndedBySt", {"\x1B]" + std::string(61, 'x') + "\x1B\\"}).Due(1),
        Reading("LongerEndedByBareEscape", {"\x1B]" + std::string(62, 'x') + "\x1B", "6"}).Keys("6").Due(1),
        // The attributes, which no key sends, are an answer even when late.
        Reading("LateAttributes", {"\x1B[?6", "2;22c6"}).Keys("6").Questions(0),
        // xterm's own answer, as long as any terminal's.
        Reading("XtermAttributes", {"\x1B[1;1R\x1B[1;2R", "\x1B[?64;1;2;6;9;15;16;17;18;21;22;28c4\n"})
            .Reports({{1, 1}, {1, 2}})
            .Keys("4\n"),
        // Reports asked for are answers whatever comes before them: an
        // attributes answer left from an earlier program, or their own, if
        // the terminal sends them out of order.
        Reading("AttributesBeforeTheReports", {"\x1B[?62;22c\x1B[5;1R", "\x1B[5;2R\x1B[?62;22c3\n"})
            .Reports({{5, 1}, {5, 2}})
            .Keys("3\n"),
        // Answers the program never asks for, left by an earlier program or
        // sent unasked, by their form: a control sequence with a private
        // marker (DA2 ESC [ > ... c, DECRQM ESC [ ? ... $ y, kitty's
        // keyboard flags ESC [ ? ... u), and the strings DCS (XTVERSION
        // ESC P > | ... ESC \), APC, PM and SOS. Dropped whole, never keys.
        Reading("OtherAnswersLeftOver",
                {"\x1B[>41;380;0c\x1BP>|XTerm(380)\x1B\\\x1B[?2004;1$y\x1B[?0u", "\x1B[1;1R\x1B[1;2R\x1B[?62;22c3\n"})
            .Reports({{1, 1}, {1, 2}})
            .Keys("3\n"),
        Reading("OtherAnswersUnasked",
                {"3\x1B[>1;4000;29c\x1BP>|tmux 3.3a\x1B\\\x1B[?1$y\x1B[?15u\x1B_Gi=1;OK\x1B\\\x1B^x\x07\x1BXy\x1B\\\n"})
            .Keys("3\n")
            .Questions(0),
        Reading("OtherAnswersInEightBitForms",
                {"\x90>|XTerm(380)\x9C\x9B>41;380;0c\x9F"
                 "Gi=1;OK\x9C"
                 "3\n"})
            .Keys("3\n")
            .Questions(0),
        Reading("OtherAnswersInUtf8", {"\xC2\x90>|XTerm(380)\xC2\x9C\xC2\x9B?2004;2$y3\n"})
            .Keys("3\n")
            .Questions(0)
            .In(KeyCharset::kUtf8),
        // Alt with P, _, ^ or X typed, then a key that no string holds: keys.
        Reading("AltLettersAreKeys", {"\x1BP1\n\x1B_\x03\x1BX\x7F\n"})
            .Keys("\x1BP1\n\x1B_\x03\x1BX\x7F\n")
            .Questions(0),
        // 8-bit answers, raw (CSI 0x9B, OSC 0x9D, ST 0x9C) and in UTF-8.
        Reading("EightBit",
                {"\x9D"
                 "11;rgb:0/0/0\x9C\x9B"
                 "5;1R\x9B"
                 "5;",
                 "2R\x9B?62;22c3\n"})
            .Reports({{5, 1}, {5, 2}})
            .Keys("3\n"),
        Reading("EightBitInUtf8",
                {"\xC2\x9D"
                 "11;rgb:0/0/0\xC2",
                 "\x9C\xC2\x9B"
                 "5;1R\xC2\x9B"
                 "5;2R\xC2\x9B?62;22c3\n"})
            .Reports({{5, 1}, {5, 2}})
            .Keys("3\n"),
        // Typed characters that share their bytes with the 8-bit forms.
        Reading("PoundSignAndGbk", {"\xC2\xA3\x9B\x40\n"}).Keys("\xC2\xA3\x9B\x40\n").Due(1),
        // Where the keys are UTF-8, a byte inside a character is never an
        // 8-bit answer's: only the UTF-8 form is one.
        Reading("ContinuationBytesInUtf8",
                {"\xC3\x9D\xC3\x9C"
                 "3\xE4\xB8\x9D"
                 "ab\n"})
            .Keys("\xC3\x9D\xC3\x9C"
                  "3\xE4\xB8\x9D"
                  "ab\n")
            .Due(1)
            .In(KeyCharset::kUtf8),
        Reading("EightBitInUtf8WhereKeysAreUtf8",
                {"\xC2\x9D"
                 "11;rgb:0/0/0\xC2\x9C\xC2\x9B"
                 "5;1R\xC2\x9B"
                 "5;2R\xC2\x9B?62;22c3\n"})
            .Reports({{5, 1}, {5, 2}})
            .Keys("3\n")
            .In(KeyCharset::kUtf8),
        // In GBK, whose characters may start with any byte from 0x81 up,
        // there is no 8-bit answer at all: a GBK terminal answers in 7-bit form.
        Reading("NoEightBitAnswersInGbk",
                {"\xC2\x9B\x81\x9D"
                 "1;x\x07\x9D\xDC\x9B\xA1"
                 "1\x1B[?62;22c\n"})
            .Keys("\xC2\x9B\x81\x9D"
                  "1;x\x07\x9D\xDC\x9B\xA1"
                  "1\n")
            .Due(1)
            .In(KeyCharset::kGbk),
        // A string cut short by another answer: that one is an answer.
        Reading("StringCutShortByAReport", {"\x1B]11;rgb:0/0\x1B[5;1R\x1B[5;2R\x1B[?62;22c3\n"})
            .Reports({{5, 1}, {5, 2}})
            .Keys("3\n"),
        // A string too long for an answer, never ended: a control key after
        // it (Ctrl-C, Enter), which no string holds, is a key again.
        Reading("NeverEnded",
                {"\x1B]11;" + std::string(3000, 'x'),
                 "\x03"
                 "1\n"})
            .Keys("\x03"
                  "1\n")
            .Due(1),
        // In UTF-8 such a string ends only with 0xC2 0x9C: a 0xC2 that came
        // last in the string before makes no ST of a 0x9C in the next.
        Reading("NeverEndedThenAnother",
                {"\x1B]" + std::string(70, 'x') + "\xC2\x03\x1B]" + std::string(62, 'y') + "\x9C" + "zz\x07" + "1\n"})
            .Keys("\x03"
                  "1\n")
            .Due(1)
            .In(KeyCharset::kUtf8),
        // A malformed attributes answer is dropped: it ends no question.
        Reading("MalformedAttributes", {"\x1B[5;1R\x1B[5;2R\x1B[?64;" + std::string(1, '\0') + "c3\n"})
            .Reports({{5, 1}, {5, 2}})
            .Keys("3\n")
            .Due(1),
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalReplies replies;
        replies.Clear(WindowSize{24, 80});
        replies.SetKeys(c.charset);
        for (int i = 0; i < c.questions; ++i) replies.Expect(2);
        std::string keys;
        for (const std::string& piece : c.pieces) {
            // In place, as the console reads: the keys start before the bytes.
            std::string buffer(TerminalReplies::kMaxHeld, '\0');
            buffer += piece;
            const std::size_t size = replies.Filter(&buffer[TerminalReplies::kMaxHeld], piece.size(), &buffer[0]);
            keys += buffer.substr(0, size);
        }
        std::vector<std::pair<int, int>> reports;
        const TerminalAnswers& answers = replies.answers();
        for (int i = 0; i < answers.reports; ++i) reports.emplace_back(answers.report[i].row, answers.report[i].column);
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(replies.due(), c.due_after);
    }
}

// The answers about colours are kept, however they end.
TEST(TerminalRepliesTest, KeepsTheColourAnswers) {
    TerminalReplies replies;
    replies.Clear(WindowSize{24, 80});
    replies.Expect(0);
    const std::string answers =
        "\x1B]10;rgb:0000/0000/0000\x1B\\\x1B]4;12;rgb:5c5c/5c5c/ffff\x07\x1B]4;9;rgb:ff/0/0\x1B\x1B[?62;22c";
    char keys[TerminalReplies::kMaxHeld + 256];
    EXPECT_EQ(replies.Filter(answers.data(), answers.size(), keys), 0u);
    EXPECT_TRUE(replies.answers().colours.foreground);
    EXPECT_FALSE(replies.answers().colours.background);
    EXPECT_STREQ(replies.answers().colours.palette[12], "rgb:5c5c/5c5c/ffff");
    EXPECT_STREQ(replies.answers().colours.palette[9], "rgb:ff/0/0");
    EXPECT_STREQ(replies.answers().colours.palette[11], "");
    EXPECT_EQ(replies.due(), 0);
}

// The same rule on every platform: a filled square is two columns wide.
TEST(BlocksPerSquareTest, FromTheBlocksAdvance) {
    const std::pair<int, int> cases[] = {{2, 1}, {1, 2}, {0, 0}, {3, -1}, {-1, -1}};
    for (const auto& c : cases) EXPECT_EQ(BlocksPerSquare(c.first), c.second) << "advance " << c.first;
}

// What `color` writes to a terminal that answered nothing about its colours.
std::string Sequences(const char* command_line, bool truecolor) {
    char sequences[kColourSequencesSize];
    const ColourAnswers none{};
    return ColourSequences(command_line, TerminalColours{none, truecolor, WindowColours::kAsAnswered}, sequences)
               ? sequences
               : "(none)";
}

TEST(ColourSequencesTest, ColorCommandSetsTextColourOnBlack) {
    struct Case {
        const char* command_line;
        std::string rgb, sgr_16;  // the colour as rr/gg/bb, and its code among 16
    };
    const Case cases[] = {
        {"color e", "ff/ff/00", "93;40"},
        {"COLOR E", "ff/ff/00", "93;40"},
        {"color 9", "00/00/ff", "94;40"},
        {"color c", "ff/00/00", "91;40"},
        {"color d", "ff/00/ff", "95;40"},
        {"color 1", "00/00/80", "34;40"},
        {"color 7", "c0/c0/c0", "37;40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command_line);
        // In 24 bits, the same colour in decimal.
        std::string decimal;
        for (std::size_t at = 0; at < c.rgb.size(); at += 3) {
            decimal += (at > 0 ? ";" : "") + std::to_string(std::stoi(c.rgb.substr(at, 2), nullptr, 16));
        }
        EXPECT_EQ(Sequences(c.command_line, true), expected::Colour(c.rgb, "38;2;" + decimal + ";48;2;0;0;0"));
        EXPECT_EQ(Sequences(c.command_line, false), expected::Colour(c.rgb, c.sgr_16));
    }
}

TEST(ColourSequencesTest, OtherCommandLinesDoNothing) {
    for (const char* line : {"color 0", "color", "color ", "color ee", "color g", "colour e", "dir", ""}) {
        EXPECT_EQ(Sequences(line, true), "(none)") << line;
    }
}

}  // namespace
