// The terminal layer's two translations: GBK to UTF-8, and `color` to
// escape sequences.
#include <gtest/gtest.h>

#include <string>

#include "terminal-posix.h"

namespace {

TEST(GbkToUtf8Test, CharacterSplitBetweenWritesIsDecodedWhole) {
    GbkToUtf8 decoder(false);
    ASSERT_TRUE(decoder.usable());
    EXPECT_EQ(decoder.Convert("***\xBB", 4), "***");
    EXPECT_EQ(decoder.Convert("\xB6\xD3", 2), "欢");
    EXPECT_EQ(decoder.Convert("\xAD", 1), "迎");
}

TEST(GbkToUtf8Test, BytesThatAreNoGbkBecomeReplacementCharacters) {
    GbkToUtf8 decoder(false);
    EXPECT_EQ(decoder.Convert("A\xFF" "B", 3), "A\uFFFDB");
    EXPECT_EQ(decoder.Convert("\xBB\n", 2), "\uFFFD\n");  // a lead byte without its trail byte
}

TEST(GbkToUtf8Test, FullBlocksAreWidenedOnlyWhenAsked) {
    GbkToUtf8 narrow_terminal(true);
    EXPECT_EQ(narrow_terminal.Convert("\xA8\x80  \xA8", 5), "██  ");
    EXPECT_EQ(narrow_terminal.Convert("\x80\n", 2), "██\n");
    GbkToUtf8 wide_terminal(false);
    EXPECT_EQ(wide_terminal.Convert("\xA8\x80  \xA8\x80\n", 7), "█  █\n");
}

TEST(ColourSequencesTest, ColorCommandSetsTextColourOnBlack) {
    const std::string light_yellow =
        "\x1B]10;rgb:ff/ff/00\x1B\\\x1B]11;rgb:00/00/00\x1B\\\x1B[38;2;255;255;0;48;2;0;0;0m";
    EXPECT_EQ(ColourSequences("color e"), light_yellow);
    EXPECT_EQ(ColourSequences("COLOR E"), light_yellow);
    EXPECT_EQ(ColourSequences("color 1"),
              "\x1B]10;rgb:00/00/80\x1B\\\x1B]11;rgb:00/00/00\x1B\\\x1B[38;2;0;0;128;48;2;0;0;0m");
    EXPECT_EQ(ColourSequences("color 7"),
              "\x1B]10;rgb:c0/c0/c0\x1B\\\x1B]11;rgb:00/00/00\x1B\\\x1B[38;2;192;192;192;48;2;0;0;0m");
}

TEST(ColourSequencesTest, OtherCommandLinesDoNothing) {
    for (const char* line : {"color 0", "color", "color ", "color ee", "color g", "colour e", "dir", ""}) {
        EXPECT_EQ(ColourSequences(line), "") << line;
    }
}

}  // namespace
