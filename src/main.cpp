// The menu loop: greets the user, reads one choice and runs its action once.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "board.h"
#include "platform.h"

void Goodbye() { std::puts("Goodbye!"); }

namespace {

using Action = void (*)();

// The menu's choices are the characters "1" to "6"; anything else,
// end of input included, has no action.
Action ActionFor(int choice) {
    switch (choice) {
        case '1': return Yellow;
        case '2': return White;
        case '3': return Blue;
        case '4': return Red;
        case '5': return Purple;
        case '6': return Goodbye;
        default: return nullptr;
    }
}

void WriteMenu() {
    // "***欢迎绘制国家象棋棋盘***" in GBK.
    std::puts("***\xBB\xB6\xD3\xAD\xBB\xE6\xD6\xC6\xB9\xFA\xBC\xD2\xCF\xF3\xC6\xE5\xC6\xE5\xC5\xCC***");
    // "请输入数字代表你想要的颜色" in GBK.
    std::puts("\xC7\xEB\xCA\xE4\xC8\xEB\xCA\xFD\xD7\xD6\xB4\xFA\xB1\xED\xC4\xE3\xCF\xEB\xD2\xAA\xB5\xC4\xD1\xD5\xC9\xAB");
    std::printf(" 1.Yellow\n 2.White\n 3.Blue\n 4.Red\n 5.Purple\n 6.Goodbye! Input 1-6:");
}

// Input that ends before a choice on the menu ends the program; otherwise a
// closed input would repeat the menu forever.
int EndOfInput() {
    const int read_error = std::ferror(stdin) ? errno : 0;
    std::putchar('\n');  // so that the shell's prompt starts on a fresh line
    if (read_error != 0) {
        std::fprintf(stderr, "chessboard: read error: %s\n", std::strerror(read_error));
    }
    return 1;
}

// A write that failed must not pass for success.
int CheckedExit(int status) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    // Where the write failed before this flush (a full buffer, or a C
    // library that flushes after every call), errno still tells why.
    const int write_error = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "chessboard: write error: %s\n", std::strerror(write_error));
    return 1;
}

}  // namespace

int main() {
    platform::OpenConsole();
    bool done = false;
    while (!done) {
        WriteMenu();
        const int choice = std::getchar();
        // The second character of a pass, normally the line end, is discarded.
        const int discarded = choice == EOF ? EOF : std::getchar();
        const Action action = ActionFor(choice);
        if (action != nullptr) {
            action();  // even where the input ended right after the choice
            done = true;
        } else if (discarded == EOF) {
            return CheckedExit(EndOfInput());
        }
    }
    return CheckedExit(0);
}
