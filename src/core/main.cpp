// The menu loop: greets the user, reads one choice and runs its action once.
#include "console/console.h"
#include "core/board.h"
#include "core/options.h"

void Goodbye() { console::Write("Goodbye!\n"); }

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
    console::Write("***\xBB\xB6\xD3\xAD\xBB\xE6\xD6\xC6\xB9\xFA\xBC\xD2\xCF\xF3\xC6\xE5\xC6\xE5\xC5\xCC***\n");
    // "请输入数字代表你想要的颜色" in GBK.
    console::Write(
        "\xC7\xEB\xCA\xE4\xC8\xEB\xCA\xFD\xD7\xD6\xB4\xFA\xB1\xED\xC4\xE3\xCF\xEB\xD2\xAA\xB5\xC4\xD1\xD5\xC9\xAB\n");
    console::Write(" 1.Yellow\n 2.White\n 3.Blue\n 4.Red\n 5.Purple\n 6.Goodbye! Input 1-6:");
}

// Ends the program: everything pending is shown first, so that a message
// never lands inside the program's own output. A write that failed must
// not pass for success.
int Exit(int status) {
    const int write_error = console::Close();
    const int read_error = console::ReadError();
    if (read_error != 0) console::ReportError(console::Translate("chessboard: read error: %s\n"), read_error);
    if (write_error == 0) return status;
    console::ReportError(console::Translate("chessboard: write error: %s\n"), write_error);
    return 1;
}

// Input that ends before a choice on the menu ends the program; otherwise a
// closed input would repeat the menu forever.
int EndOfInput() {
    console::Write("\n");  // so that the shell's prompt starts on a fresh line
    return Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const int answered = AnswerOptions(argc, argv);
    if (answered != kNoOption) return answered;
    console::Open();
    bool done = false;
    while (!done) {
        WriteMenu();
        const int choice = console::ReadChar();
        // The second character of a pass, normally the line end, is discarded.
        const int discarded = choice == console::kEndOfInput ? choice : console::ReadChar();
        const Action action = ActionFor(choice);
        if (action != nullptr) {
            console::StopReading();  // one choice is all the program reads
            action();                // even if the input ended right after the choice
            done = true;
        } else if (discarded == console::kEndOfInput) {
            return EndOfInput();
        }
    }
    return Exit(0);
}
