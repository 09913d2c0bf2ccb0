#include "posix/terminal/measure.h"

#include <cstring>

namespace {

// The questions, each with what a terminal answers to it.
const char kSaveCursor[] = "\0337";        // nothing
const char kRestoreCursor[] = "\0338";     // nothing
const char kCursorPosition[] = "\033[6n";  // ESC [ row ; column R
// ESC [ ? numbers c. Every terminal answers it, xterm, VTE, kitty,
// alacritty, Konsole, qterminal, urxvt, mlterm, st, the Linux console, GNU
// screen and tmux alike, where st answers no status request and tmux no
// colour question; and answers come in order: asked last, it ends them.
const char kDeviceAttributes[] = "\033[c";

// A question being put together.
class QuestionText {
public:
    explicit QuestionText(char (&text)[kQuestionSize]) : text_(text) {}
    void Add(const char* text) { Add(text, std::strlen(text)); }
    void Add(const char* bytes, std::size_t size) {
        std::memcpy(text_ + length_, bytes, size);
        length_ += size;
    }
    std::size_t length() const { return length_; }

private:
    char (&text_)[kQuestionSize];
    std::size_t length_ = 0;
};

// The columns between two reports on one row, or -1.
int Advance(const CursorPosition& before, const CursorPosition& after) {
    const int advance = after.column - before.column;
    return before.row > 0 && after.row == before.row && advance >= 0 && advance <= 2 ? advance : -1;
}

}  // namespace

std::size_t Question(const Measurement& what, bool colours, TerminalReplies& replies, char (&question)[kQuestionSize]) {
    QuestionText text(question);
    if (colours) {
        char colour_questions[kColourQuestionsSize];
        text.Add(colour_questions, ColourQuestions(colour_questions));
    }
    if (what.glyph_size > 0) {
        text.Add(kSaveCursor);
        text.Add(kCursorPosition);
        text.Add(what.glyph, what.glyph_size);
        text.Add(kCursorPosition);
        text.Add(kRestoreCursor);
        text.Add(kSaveCursor);
        text.Add("  ");
        text.Add(kRestoreCursor);
    }
    text.Add(kDeviceAttributes);
    replies.Expect(what.glyph_size > 0 ? 2 : 0);
    return text.length();
}

int AdvanceFrom(const TerminalReplies& replies, int columns, bool asked_again) {
    const int first = asked_again ? 2 : 0;
    if (replies.reports() != first + 2) return -1;
    const bool near_edge = columns > 0 && replies.report(first).column > columns - 2;
    if (!near_edge) return Advance(replies.report(first), replies.report(first + 1));
    return asked_again ? -1 : kAskAgain;
}
