#include "posix/terminal/questions.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"

namespace {

const int kUnboundedLimit = 9999;  // if the window's size is unknown

bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

// The number at `digits`, which does not overflow however long it is: a
// value over `limit` is limit + 1.
int BoundedNumber(const char*& digits, int limit) {
    int value = 0;
    for (; IsDigit(*digits); ++digits) {
        value = value > limit ? value : value * 10 + (*digits - '0');
    }
    return value > limit ? limit + 1 : value;
}

// A string answer "CODE;REST": REST if it answers `code`, or nullptr.
const char* After(int code, const char* body, std::size_t size) {
    const char* const end = body + size;
    const char* text = body;
    if (BoundedNumber(text, 99) != code || text == end || *text != ';') return nullptr;
    return text + 1;
}

// OSC 10 ; colour, OSC 11 ; colour: the terminal answers for its default
// text colour and background; what the colour is does not matter.
bool ReadForeground(const char* body, std::size_t size, TerminalAnswers& answers) {
    if (After(10, body, size) == nullptr) return false;
    answers.colours.foreground = true;
    return true;
}

bool ReadBackground(const char* body, std::size_t size, TerminalAnswers& answers) {
    if (After(11, body, size) == nullptr) return false;
    answers.colours.background = true;
    return true;
}

// OSC 4 ; index ; colour: a palette colour, kept as the terminal wrote it.
bool ReadPalette(const char* body, std::size_t size, TerminalAnswers& answers) {
    const char* text = After(4, body, size);
    if (text == nullptr) return false;
    const char* const end = body + size;
    const int index = BoundedNumber(text, 16);
    if (index > 15 || text == end || *text != ';') return true;  // its own, however malformed
    const std::size_t name_size = static_cast<std::size_t>(end - text) - 1;
    if (name_size >= ColourAnswers::kMaxName) return true;
    std::memcpy(answers.colours.palette[index], text + 1, name_size);
    answers.colours.palette[index][name_size] = '\0';
    return true;
}

// row ; column, judged by the window: outside it, 0, 0.
bool ReadPosition(const char* body, std::size_t /*size*/, TerminalAnswers& answers) {
    const WindowSize& window = answers.window;
    const int rows = window.rows > 0 ? window.rows : kUnboundedLimit;
    const int columns = window.columns > 0 ? window.columns : kUnboundedLimit;
    const char* digits = body;
    CursorPosition position{BoundedNumber(digits, rows), 0};
    ++digits;  // the ';'
    position.column = BoundedNumber(digits, columns);
    const bool inside = position.row >= 1 && position.row <= rows && position.column >= 1 && position.column <= columns;
    if (answers.reports < TerminalAnswers::kMaxReports)
        answers.report[answers.reports] = inside ? position : CursorPosition{0, 0};
    ++answers.reports;
    return true;
}

// When a row is asked: with the window's colours, once for each colour the
// program gives the console (its request takes the palette index) with
// them or with the palette alone, with the block (the glyph itself is the
// kGlyph row), or always.
enum class Part { kColours, kEachColour, kBlock, kGlyph, kAlways };

struct Row {
    Part part;
    AnswerShape answer;
    const char* request;
    bool (*read)(const char* body, std::size_t size, TerminalAnswers& answers);
};

// The block is measured between two position requests: the cursor saved
// first and put back after, two spaces over the block, and the cursor back
// again, saved once more for terminals that restore a position only once.
// Every terminal answers the attributes request, xterm, VTE, kitty,
// alacritty, Konsole, qterminal, urxvt, mlterm, st, the Linux console, GNU
// screen and tmux alike, where st answers no status request and tmux no
// colour question; and answers come in order: asked last, it ends them.
const Row kQuestions[] = {
    {Part::kColours, AnswerShape::kString, "\033]10;?\033\\", ReadForeground},
    {Part::kColours, AnswerShape::kString, "\033]11;?\033\\", ReadBackground},
    {Part::kEachColour, AnswerShape::kString, "\033]4;%d;?\033\\", ReadPalette},
    {Part::kBlock, AnswerShape::kPosition, "\0337\033[6n", ReadPosition},
    {Part::kGlyph, AnswerShape::kNothing, "", nullptr},
    {Part::kBlock, AnswerShape::kPosition, "\033[6n", ReadPosition},
    {Part::kBlock, AnswerShape::kNothing, "\0338\0337  \0338", nullptr},
    {Part::kAlways, AnswerShape::kAttributes, "\033[c", nullptr},
};

// A question being put together.
class QuestionText {
public:
    explicit QuestionText(char (&text)[kQuestionSize]) : text_(text) {}
    void Add(const char* bytes, std::size_t size) {
        std::memcpy(text_ + length_, bytes, size);
        length_ += size;
    }
    // A row's request, with `number` in place of its %d.
    void Add(const char* request, int number) {
        const int size = std::snprintf(text_ + length_, kQuestionSize - length_, request, number);
        length_ += size > 0 ? static_cast<std::size_t>(size) : 0;
    }
    std::size_t length() const { return length_; }

private:
    char (&text_)[kQuestionSize];
    std::size_t length_ = 0;
};

bool Asked(Part part, const Measurement& what) {
    switch (part) {
        case Part::kColours: return what.colours;
        case Part::kEachColour: return what.colours || what.palette;
        case Part::kBlock:
        case Part::kGlyph: return what.glyph_size > 0;
        case Part::kAlways: return true;
    }
    return false;
}

// The columns between two reports on one row, or -1.
int Advance(const CursorPosition& before, const CursorPosition& after) {
    const int advance = after.column - before.column;
    return before.row > 0 && after.row == before.row && advance >= 0 && advance <= 2 ? advance : -1;
}

}  // namespace

std::size_t Question(const Measurement& what, char (&question)[kQuestionSize], int& reports) {
    QuestionText text(question);
    reports = 0;
    for (const Row& row : kQuestions) {
        if (!Asked(row.part, what)) continue;
        if (row.part == Part::kGlyph) {
            text.Add(what.glyph, what.glyph_size);
        } else if (row.part == Part::kEachColour) {
            for (const char* digit = console::colour::kUsed; *digit != '\0'; ++digit) {
                text.Add(row.request, PaletteIndexOf(*digit));
            }
        } else {
            text.Add(row.request, std::strlen(row.request));
        }
        reports += row.answer == AnswerShape::kPosition ? 1 : 0;
    }
    return text.length();
}

void ReadAnswer(AnswerShape shape, const char* body, std::size_t size, TerminalAnswers& answers) {
    for (const Row& row : kQuestions) {
        if (row.answer == shape && row.read != nullptr && row.read(body, size, answers)) return;
    }
}

int AdvanceFrom(const TerminalAnswers& answers, bool asked_again) {
    const int first = asked_again ? 2 : 0;
    if (answers.reports != first + 2) return -1;
    const int columns = answers.window.columns;
    const bool near_edge = columns > 0 && answers.report[first].column > columns - 2;
    if (!near_edge) return Advance(answers.report[first], answers.report[first + 1]);
    return asked_again ? -1 : kAskAgain;
}
