// The terminal layer's two translations: GBK to UTF-8, and `color` to
// escape sequences.
#include <gtest/gtest.h>

#include <string>

#include "expected.h"
#include "terminal-posix.h"

namespace {

// One decoder, fed a piece at a time.
class Decoder {
public:
    explicit Decoder(bool widen_blocks) : usable_(decoder_.Open(widen_blocks)) {}
    ~Decoder() {
        if (usable_) decoder_.Close();
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool usable() const { return usable_; }
    std::string Convert(const std::string& bytes) {
        char utf8[GbkToUtf8::kMaxOutput];
        return std::string(utf8, decoder_.Convert(bytes.data(), bytes.size(), utf8));
    }

private:
    GbkToUtf8 decoder_{};
    bool usable_;
};

TEST(GbkToUtf8Test, CharacterSplitBetweenWritesIsDecodedWhole) {
    Decoder decoder(false);
    ASSERT_TRUE(decoder.usable());
    EXPECT_EQ(decoder.Convert("***\xBB"), "***");
    EXPECT_EQ(decoder.Convert("\xB6\xD3"), "欢");
    EXPECT_EQ(decoder.Convert("\xAD"), "迎");
}

TEST(GbkToUtf8Test, BytesThatAreNoGbkBecomeReplacementCharacters) {
    Decoder decoder(false);
    EXPECT_EQ(decoder.Convert("A\xFF" "B"), "A\uFFFDB");
    EXPECT_EQ(decoder.Convert("\xBB\n"), "\uFFFD\n");  // a lead byte without its trail byte
}

TEST(GbkToUtf8Test, FullBlocksAreWidenedOnlyWhenAsked) {
    Decoder narrow_terminal(true);
    EXPECT_EQ(narrow_terminal.Convert("\xA8\x80  \xA8"), "██  ");
    EXPECT_EQ(narrow_terminal.Convert("\x80\n"), "██\n");
    Decoder wide_terminal(false);
    EXPECT_EQ(wide_terminal.Convert("\xA8\x80  \xA8\x80\n"), "█  █\n");
}

// The most that one call may take, all of it full blocks, fills the room
// the caller gives for it.
TEST(GbkToUtf8Test, LargestInputFitsTheOutput) {
    std::string blocks, widened;
    for (std::size_t i = 0; i < GbkToUtf8::kMaxInput / 2; ++i) {
        blocks += "\xA8\x80";
        widened += "██";
    }
    Decoder decoder(true);
    EXPECT_EQ(decoder.Convert(blocks), widened);
}

std::string Sequences(const char* command_line) {
    char sequences[kColourSequencesSize];
    return ColourSequences(command_line, sequences) ? sequences : "(none)";
}

TEST(ColourSequencesTest, ColorCommandSetsTextColourOnBlack) {
    const std::string light_yellow = expected::Colour("ff/ff/00", "255;255;0");
    EXPECT_EQ(Sequences("color e"), light_yellow);
    EXPECT_EQ(Sequences("COLOR E"), light_yellow);
    EXPECT_EQ(Sequences("color 1"), expected::Colour("00/00/80", "0;0;128"));
    EXPECT_EQ(Sequences("color 7"), expected::Colour("c0/c0/c0", "192;192;192"));
}

TEST(ColourSequencesTest, OtherCommandLinesDoNothing) {
    for (const char* line : {"color 0", "color", "color ", "color ee", "color g", "colour e", "dir", ""}) {
        EXPECT_EQ(Sequences(line), "(none)") << line;
    }
}

}  // namespace
