// The program run as a user runs it: bytes on standard input, bytes and an
// exit status out.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "command_output.h"
#include "expected.h"
#include "named.h"
#include "run_program.h"
#include "translations.h"

namespace {

// What the program writes, and what the user types, as its streams see them.
std::string Written(const std::string& text) { return WindowsTextMode() ? expected::WithCrLf(text) : text; }
std::string Typed(const std::string& keys) { return WindowsTextMode() ? expected::WithCrLf(keys) : keys; }

std::string Menus(int count) {
    std::string menus;
    for (int i = 0; i < count; ++i) menus += expected::Menu();
    return menus;
}

enum class Ending { kBoard, kFarewell, kEndOfInput };

struct Session {
    const char* name;
    const char* keys;  // what the user types
    int menus = 1;     // how often the greeting and menu are written
    Ending ending = Ending::kBoard;

    Session& Menus(int count) { return menus = count, *this; }
    Session& Ends(Ending with) { return ending = with, *this; }
};
void PrintTo(const Session& row, std::ostream* out) { *out << row.name; }

class MenuTest : public testing::TestWithParam<Session> {};

TEST_P(MenuTest, ReadsTwoCharactersPerMenu) {
    const Session& session = GetParam();
    std::string output = Menus(session.menus);
    switch (session.ending) {
        case Ending::kBoard: output += expected::Board(); break;
        case Ending::kFarewell: output += expected::Farewell(); break;
        case Ending::kEndOfInput: output += expected::EndOfInput(); break;
    }
    const Outcome outcome = RunProgram(Typed(session.keys));
    EXPECT_EQ(outcome.out, Written(output));
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, session.ending == Ending::kEndOfInput ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    ,
    MenuTest,
    testing::Values(Session{"Yellow", "1\n"},
                    Session{"White", "2\n"},
                    Session{"Blue", "3\n"},
                    Session{"Red", "4\n"},
                    Session{"Purple", "5\n"},
                    Session{"Goodbye", "6\n"}.Ends(Ending::kFarewell),
                    Session{"ChoiceWithoutLineEnd", "1"},
                    Session{"GoodbyeWithoutLineEnd", "6"}.Ends(Ending::kFarewell),
                    Session{"SecondCharacterIsDiscarded", "12\n"},
                    Session{"FirstCharacterChooses", "21\n"},
                    Session{"ZeroRepeatsMenu", "0\n1\n"}.Menus(2),
                    Session{"SevenRepeatsMenu", "7\n1\n"}.Menus(2),
                    Session{"NineRepeatsMenu", "9\n6\n"}.Menus(2).Ends(Ending::kFarewell),
                    Session{"LetterRepeatsMenu", "x\n3\n"}.Menus(2),
                    // The byte 0xFF is a key too (ÿ in Latin-1), not the end of input.
                    Session{"TopByteRepeatsMenu", "\xFF\n3\n"}.Menus(2),
                    Session{"OddLineShiftsPairing", "ab\n1\n"}.Menus(3).Ends(Ending::kEndOfInput),
                    Session{"TwoCharacterLineRestoresPairing", "ab\n11\n"}.Menus(3),
                    Session{"EnterAloneShiftsPairing", "\n1\n"}.Menus(2).Ends(Ending::kEndOfInput),
                    Session{"EmptyInput", ""}.Ends(Ending::kEndOfInput),
                    Session{"InputEndsAfterInvalidChoice", "7"}.Ends(Ending::kEndOfInput),
                    Session{"InputEndsAfterInvalidLine", "7\n"}.Menus(2).Ends(Ending::kEndOfInput),
                    Session{"InputEndsAfterManyInvalidLines", "7\n8\n9\n0\n"}.Menus(5).Ends(Ending::kEndOfInput)),
    ByName());

// Ctrl-Z ends a Windows text-mode input; elsewhere it is one more character.
TEST(EndOfInputTest, CtrlZ) {
    const Outcome outcome = RunProgram(Typed("7\n") + "\x1A" + Typed("1\n"));
    const int menus = WindowsTextMode() ? 2 : 3;
    EXPECT_EQ(outcome.out, Written(Menus(menus) + expected::EndOfInput()));
    EXPECT_EQ(outcome.status, 1);
}

TEST(ReadErrorTest, IsReportedAfterOneLineEnd) {
    struct Case {
        Streams streams;
        std::string reason;  // the C library's own words, which differ on Windows
    };
    const Case cases[] = {
        {Streams{}.From("/"), "Is a directory"},
        {Streams{}.WithoutInput(), "Bad file descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const Outcome outcome = RunProgram(c.streams);
        EXPECT_EQ(outcome.out, Written(expected::Menu() + expected::EndOfInput()));
        const std::string message = "chessboard: read error: ";
        if (WindowsTextMode()) {
            EXPECT_EQ(outcome.err.substr(0, message.size()), message);
            EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1);
        } else {
            EXPECT_EQ(outcome.err, message + c.reason + "\n");
        }
        EXPECT_EQ(outcome.status, 1);
    }
}

TEST(WriteErrorTest, FullDeviceIsNotSuccess) {
    // The second input writes far more than one buffer of standard output.
    std::string many_menus;
    for (int i = 0; i < 200; ++i) many_menus += "7\n";
    for (const std::string& keys : {std::string("1\n"), many_menus + "1\n"}) {
        const Outcome outcome = RunProgram(Streams{Typed(keys)}.To("/dev/full"));
        EXPECT_EQ(outcome.err, Written("chessboard: write error: No space left on device\n"));
        EXPECT_EQ(outcome.status, 1);
    }
}

// Once output has failed, nothing more can be shown: the program stops at
// once instead of reading on through input that never ends.
TEST(WriteErrorTest, EndlessInputDoesNotKeepTheProgramGoing) {
    struct Case {
        Streams streams;
        std::string reason;
    };
    const Case cases[] = {
        {Streams{}.From("/dev/zero").To("/dev/full"), "No space left on device"},
        {Streams{}.From("/dev/zero").WithoutOutput(), "Bad file descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const Outcome outcome = RunProgram(c.streams);
        EXPECT_EQ(outcome.err, Written("chessboard: write error: " + c.reason + "\n"));
        EXPECT_EQ(outcome.status, 1);
    }
}

// A parent may hand over its pipes non-blocking, as event loops do. A full
// output pipe and input that has not come yet are waited for: the same
// bytes and status as with blocking pipes.
TEST(NonBlockingStreamsTest, AreWaitedFor) {
    struct Case {
        const char* name;
        int off_menu_lines;  // each writes the menu once more
        int input_delay_ms;
    };
    // The first case writes far more than a pipe holds.
    const Case cases[] = {{"OutputPipeFillsUp", 2000, 0}, {"InputComesLate", 0, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string keys;
        for (int i = 0; i < c.off_menu_lines; ++i) keys += "7\n";
        const Outcome outcome =
            RunWithNonBlockingPipes(Typed(keys + "6\n"), std::chrono::milliseconds(c.input_delay_ms));
        EXPECT_TRUE(outcome.out == Written(Menus(c.off_menu_lines + 1) + expected::Farewell()))
            << outcome.out.size() << " bytes arrived";
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.status, 0);
    }
}

// --help and --version answer at once, without the menu and without
// reading the input; the first of them wins. Other arguments are ignored.
TEST(OptionsTest, HelpAndVersionAnswerAtOnce) {
    struct Case {
        std::vector<std::string> arguments;
        std::string first_line;  // empty: the menu, as without arguments
    };
    const std::string usage = "Usage: chessboard [--help] [--version]";
    const std::string version = "chessboard " CHESSBOARD_VERSION;
    const Case cases[] = {
        {{"--help"}, usage},
        {{"--version"}, version},
        {{"--version", "--help"}, version},
        {{"extra", "--help"}, usage},
        {{"-h"}, ""},
        {{"--", "--help"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        const Outcome outcome = RunProgram(Streams{Typed("6\n")}, c.arguments);
        if (c.first_line.empty()) {
            EXPECT_EQ(outcome.out, Written(expected::Menu() + expected::Farewell()));
        } else {
            EXPECT_EQ(outcome.out.substr(0, outcome.out.find('\n') + 1), Written(c.first_line + "\n"));
            EXPECT_EQ(outcome.out.find("Input 1-6:"), std::string::npos);
        }
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.status, 0);
    }
}

// As the GNU standards have it: name and version, copyright, licence, and
// no warranty.
TEST(OptionsTest, VersionNamesCopyrightLicenceAndWarranty) {
    const Outcome outcome = RunProgram(Streams{}, {"--version"});
    EXPECT_EQ(outcome.out,
              Written("chessboard " CHESSBOARD_VERSION "\n"
                      "Copyright (C) 2026 the chessboard authors\n"
                      "Licence: MIT <https://opensource.org/license/mit>.\n"
                      "This is free software: you are free to change and redistribute it.\n"
                      "There is NO WARRANTY, to the extent permitted by law.\n"));
}

// Help ends with where to report bugs, and speaks of what the platform's
// program reads: POSIX locales and terminals, or the Windows console.
TEST(OptionsTest, HelpFitsThePlatformAndSaysWhereToReportBugs) {
    const Outcome outcome = RunProgram(Streams{}, {"--help"});
    const std::string report = Written("\nReport bugs to: " CHESSBOARD_BUG_ADDRESS "\n");
    ASSERT_GE(outcome.out.size(), report.size());
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - report.size()), report);
    EXPECT_NE(outcome.out.find("0  a choice from 1 to 6 was carried out, or --help or --version answered"),
              std::string::npos);
    for (const char* posix_only : {"LC_ALL", "LANG", "TERM", "COLORTERM", "man chessboard"}) {
        EXPECT_EQ(outcome.out.find(posix_only) != std::string::npos, !WindowsTextMode()) << posix_only;
    }
    EXPECT_EQ(outcome.out.find("code page") != std::string::npos, WindowsTextMode());
}

// On Windows the string table speaks the user's interface language, which
// Wine takes from the locale: a Chinese user gets Chinese help and errors,
// each message whole as the catalogue translates it, in GBK in a pipe.
// (POSIX builds: messages_test.cpp.)
TEST(OptionsTest, WindowsMessagesInTheUsersLanguage) {
    if (!WindowsTextMode()) GTEST_SKIP() << "the Windows program's own messages: this program is a POSIX build";
    const auto run = [](const std::string& locale, const std::string& redirections) {
        std::string output = CommandOutput("LC_ALL=" + locale + " LOCPATH=\"" CHESSBOARD_TEST_LOCPATH "\" \"" +
                                           CHESSBOARD_LAUNCHER "\" \"" CHESSBOARD_PROGRAM "\" " + redirections +
                                           " | iconv -f GBK -t UTF-8");
        output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
        return output;
    };
    for (const char* redirections : {"--help", "--version", "--help 2>&1 >/dev/full"}) {
        SCOPED_TRACE(redirections);
        const std::string english = run("en_US.UTF-8", redirections);
        const std::string chinese = run("zh_CN.UTF-8", redirections);
        EXPECT_EQ(chinese, Translated(english, CHESSBOARD_CHINESE_PO));
        EXPECT_NE(chinese, english);
    }
    // A Chinese reader is sent to the Chinese documentation.
    EXPECT_NE(run("zh_CN.UTF-8", "--help").find("README.zh-CN.md"), std::string::npos);
}

TEST(OptionsTest, WriteErrorIsNotSuccess) {
    for (const char* option : {"--help", "--version"}) {
        const Outcome outcome = RunProgram(Streams{}.To("/dev/full"), {option});
        EXPECT_EQ(outcome.err, Written("chessboard: write error: No space left on device\n")) << option;
        EXPECT_EQ(outcome.status, 1) << option;
    }
}

}  // namespace
