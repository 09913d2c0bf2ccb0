// The program's own messages in the user's language, from the installed
// tree: Chinese in a Chinese locale, in the locale's charset, English in
// C; the menu and the board the same bytes in every locale.
#include <gtest/gtest.h>

#include <string>

#include "command_output.h"
#include "expected.h"
#include "translations.h"

namespace {

const std::string kInstalled = CHESSBOARD_INSTALLED;

// The installed program with `arguments` and the shell's redirections, in
// `locale` (LANGUAGE, which would outrank it, empty).
std::string RunInstalled(const std::string& locale, const std::string& arguments) {
    return CommandOutput("LANGUAGE= LC_ALL=" + locale + " LOCPATH=" CHESSBOARD_TEST_LOCPATH " TEXTDOMAINDIR=" +
                         kInstalled + "/share/locale " + kInstalled + "/bin/chessboard " + arguments);
}

// Every message whole, as the catalogue translates it.
TEST(MessagesTest, HelpInTheLocalesLanguageAndCharset) {
    const std::string chinese = RunInstalled("zh_CN.UTF-8", "--help");
    EXPECT_EQ(chinese, Translated(RunInstalled("C", "--help"), CHESSBOARD_CHINESE_PO));
    EXPECT_EQ(chinese.substr(0, chinese.find('\n') + 1), "用法：chessboard [--help] [--version]\n");
    // A Chinese reader is sent to the Chinese documentation.
    EXPECT_NE(chinese.find("README.zh-CN.md"), std::string::npos);
    // The same text in GBK, as gettext converts it for a GBK locale.
    EXPECT_EQ(RunInstalled("zh_CN.GBK", "--help"), RunInstalled("zh_CN.UTF-8", "--help | iconv -f UTF-8 -t GBK"));
    const std::string english = RunInstalled("C", "--help");
    EXPECT_EQ(english.substr(0, english.find('\n') + 1), "Usage: chessboard [--help] [--version]\n");
}

TEST(MessagesTest, ErrorInTheLocalesLanguage) {
    EXPECT_EQ(RunInstalled("zh_CN.UTF-8", "</dev/null 2>&1 >/dev/full").rfind("chessboard: 写入错误：", 0), 0u);
    EXPECT_EQ(RunInstalled("zh_CN.GBK", "</dev/null 2>&1 >/dev/full"),
              RunInstalled("zh_CN.UTF-8", "</dev/null 2>&1 >/dev/full | iconv -f UTF-8 -t GBK"));
    EXPECT_EQ(RunInstalled("C", "</dev/null 2>&1 >/dev/full"), "chessboard: write error: No space left on device\n");
}

TEST(MessagesTest, MenuIsTheSameInEveryLocale) {
    for (const char* locale : {"C", "zh_CN.UTF-8", "zh_CN.GBK"}) {
        SCOPED_TRACE(locale);
        EXPECT_EQ(RunInstalled(locale, "<<'EOF'\n7\n6\nEOF\n"),
                  expected::Menu() + expected::Menu() + expected::Farewell());
    }
}

}  // namespace
