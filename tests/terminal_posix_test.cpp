// The terminal layer's two translations: GBK to the terminal's charset, and
// `color` to escape sequences.
#include <gtest/gtest.h>

#include <string>

#include "expected.h"
#include "terminal-posix.h"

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
    std::string Convert(const std::string& bytes) {
        char out[GbkToTerminal::kMaxOutput];
        return std::string(out, converter_.Convert(bytes.data(), bytes.size(), out));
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

// Each case: the terminal's charset, then what it gets for the greeting's
// first characters, a filled square, and bytes that are no GBK (0xFF, and
// a lead byte without its trail byte).
TEST(GbkToTerminalTest, EachCharsetGetsItsOwnBytes) {
    struct Case {
        const char* codeset;
        std::string greeting, filled, not_gbk;
    };
    const Case cases[] = {
        {"UTF-8", "***欢迎", "██", "A\uFFFDB\uFFFD\n"},
        {"ANSI_X3.4-1968", "***欢迎", "██", "A\uFFFDB\uFFFD\n"},  // glibc's C locale
        {"ASCII", "***欢迎", "██", "A\uFFFDB\uFFFD\n"},           // musl's
        {"GB2312", "***\xBB\xB6\xD3\xAD", "??", "A?B?\n"},          // lacks the block
        {"ISO-8859-1", "***??", "??", "A?B?\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codeset);
        Converter converter(c.codeset);
        ASSERT_TRUE(converter.usable());
        EXPECT_EQ(converter.Convert("***\xBB\xB6\xD3\xAD"), c.greeting);
        EXPECT_EQ(converter.Convert("\xA8\x80"), c.filled);
        EXPECT_EQ(converter.Convert("A\xFF" "B\xBB\n"), c.not_gbk);
    }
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

std::string Sequences(const char* command_line, bool truecolor) {
    char sequences[kColourSequencesSize];
    return ColourSequences(command_line, truecolor, sequences) ? sequences : "(none)";
}

TEST(ColourSequencesTest, ColorCommandSetsTextColourOnBlack) {
    struct Case {
        const char* command_line;
        std::string osc_rgb, sgr_rgb, sgr_16;
    };
    const Case cases[] = {
        {"color e", "ff/ff/00", "255;255;0", "93;40"},
        {"COLOR E", "ff/ff/00", "255;255;0", "93;40"},
        {"color 9", "00/00/ff", "0;0;255", "94;40"},
        {"color c", "ff/00/00", "255;0;0", "91;40"},
        {"color d", "ff/00/ff", "255;0;255", "95;40"},
        {"color 1", "00/00/80", "0;0;128", "34;40"},
        {"color 7", "c0/c0/c0", "192;192;192", "37;40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command_line);
        EXPECT_EQ(Sequences(c.command_line, true), expected::Colour(c.osc_rgb, "38;2;" + c.sgr_rgb + ";48;2;0;0;0"));
        EXPECT_EQ(Sequences(c.command_line, false), expected::Colour(c.osc_rgb, c.sgr_16));
    }
}

TEST(ColourSequencesTest, OtherCommandLinesDoNothing) {
    for (const char* line : {"color 0", "color", "color ", "color ee", "color g", "colour e", "dir", ""}) {
        EXPECT_EQ(Sequences(line, true), "(none)") << line;
    }
}

}  // namespace
