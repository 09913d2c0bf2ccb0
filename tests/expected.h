// The program's texts, byte for byte, as the user sees them: one pass of the
// greeting and menu, the board, the farewell.
#ifndef CHESSBOARD_TESTS_EXPECTED_H
#define CHESSBOARD_TESTS_EXPECTED_H

#include <string>

namespace expected {

// "***欢迎绘制国家象棋棋盘***" and "请输入数字代表你想要的颜色" in GBK.
const std::string kWelcome = "***\xBB\xB6\xD3\xAD\xBB\xE6\xD6\xC6\xB9\xFA\xBC\xD2\xCF\xF3\xC6\xE5\xC6\xE5\xC5\xCC***";
const std::string kAskColour =
    "\xC7\xEB\xCA\xE4\xC8\xEB\xCA\xFD\xD7\xD6\xB4\xFA\xB1\xED\xC4\xE3\xCF\xEB\xD2\xAA\xB5\xC4\xD1\xD5\xC9\xAB";

// The full block, 0xA8 0x80 in GBK, and an empty square.
const std::string kFilled = "\xA8\x80";
const std::string kEmpty = "  ";

// Greeting and menu; the cursor stays after the prompt. A terminal that
// decodes GBK shows the greeting in another encoding.
inline std::string Menu(const std::string& welcome = kWelcome, const std::string& ask_colour = kAskColour) {
    return welcome + "\n" + ask_colour + "\n" +
           " 1.Yellow\n 2.White\n 3.Blue\n 4.Red\n 5.Purple\n 6.Goodbye! Input 1-6:";
}

// Eight rows of 17 bytes, the even ones starting with a filled square.
inline std::string Board(const std::string& filled = kFilled) {
    const std::string even_row = filled + kEmpty + filled + kEmpty + filled + kEmpty + filled + kEmpty + "\n";
    const std::string odd_row = kEmpty + filled + kEmpty + filled + kEmpty + filled + kEmpty + filled + "\n";
    std::string board;
    for (int pair = 0; pair < 4; ++pair) board += even_row + odd_row;
    return board;
}

// The same as a UTF-8 terminal or a Windows console shows them, with the
// full block one column wide, so that a filled square is two of them.
inline std::string Utf8Menu() { return Menu("***欢迎绘制国家象棋棋盘***", "请输入数字代表你想要的颜色"); }
inline std::string Utf8Board() { return Board("██"); }

inline std::string Farewell() { return "Goodbye!\n"; }

// What ends the output when the input runs out before a choice.
inline std::string EndOfInput() { return "\n"; }

// What `color` writes to a terminal: foreground `osc_rgb` (as "rr/gg/bb")
// on black for the window, then the SGR `parameters` for the text that
// follows.
inline std::string Colour(const std::string& osc_rgb, const std::string& parameters) {
    return "\x1B]10;rgb:" + osc_rgb + "\x1B\\" + "\x1B]11;rgb:00/00/00\x1B\\" + "\x1B[" + parameters + "m";
}

// The questions about a terminal's colours: its default colours, then the
// palette colours of yellow, blue, red and purple.
const std::string kColourQuestions =
    "\x1B]10;?\x1B\\\x1B]11;?\x1B\\\x1B]4;11;?\x1B\\\x1B]4;12;?\x1B\\\x1B]4;9;?\x1B\\\x1B]4;13;?\x1B\\";

// How a terminal is asked about its colours (where `colours`) and how wide
// it draws the full block: the colour questions, the cursor saved, its
// position asked before and after one `block`, the cursor back and saved
// again, two spaces over the block, the cursor back, and the request for
// the terminal's attributes that ends the answers. Without a block (a
// charset that lacks it), no position is asked.
inline std::string Probe(const std::string& block, bool colours = true) {
    const std::string width = block.empty() ? ""
                                            : "\x1B"
                                              "7\x1B[6n" +
                                                  block +
                                                  "\x1B[6n\x1B"
                                                  "8\x1B"
                                                  "7  \x1B"
                                                  "8";
    return (colours ? kColourQuestions : "") + width + "\x1B[c";
}

// `text` with every line end turned into CR LF, as a Windows text-mode
// stream or a terminal writes it, and as Enter reaches a Windows program.
inline std::string WithCrLf(const std::string& text) {
    std::string converted;
    for (char c : text) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

}  // namespace expected

#endif
