// What the tests of the program at a played terminal share: a UTF-8
// xterm's environment, the menu and boards as such a terminal draws them,
// the locales the build made, and the screen without the questions.
#ifndef CHESSBOARD_TESTS_TERMINAL_CASES_H
#define CHESSBOARD_TESTS_TERMINAL_CASES_H

#include <algorithm>
#include <string>
#include <vector>

#include "expected.h"
#include "run_in_terminal.h"

const std::vector<std::string> kUtf8 = {"LC_ALL=C.UTF-8", "TERM=xterm"};

// How often `part` is in `text`.
inline int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}
const std::string kLocales = CHESSBOARD_TEST_LOCPATH;  // made at build time, or empty
// The greeting's first line at a Latin-1 terminal, which has no Chinese.
const std::string kLatin1Welcome = "***" + std::string(10, '?') + "***";

// The menu and the board as a UTF-8 terminal shows them (`drawn`).
const std::string kUtf8Menu = expected::Utf8Menu();
const std::string kUtf8Board = WithoutTrailingBlanks(expected::Utf8Board());

// Yellow, then the board, as the terminal got them.
const std::string kYellowBoard = expected::Colour("ff/ff/00", "93;40") + expected::WithCrLf(expected::Utf8Board());

// The screen's bytes without the program's questions, which the terminal
// does not show: each runs from its first request to the attributes
// request that ends it.
inline std::string WithoutQuestions(std::string screen) {
    const char* const starts[] = {"\033]10;?", "\033]4;", "\0337\033[6n", "\033[c"};  // ESC 7 saves the cursor
    for (;;) {
        std::size_t start = std::string::npos;
        for (const char* first : starts) start = std::min(start, screen.find(first));
        const std::size_t end = start == std::string::npos ? start : screen.find("\x1B[c", start);
        if (end == std::string::npos) return screen;
        screen.erase(start, end + 3 - start);
    }
}

#endif
