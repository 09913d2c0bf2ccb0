// The questions the program asks the terminal, in one table: how wide it
// draws a character (C libraries cannot tell, since many terminals can be
// set to draw East Asian ambiguous-width characters, the full block among
// them, two columns wide) and what its colours are. Each row is a request,
// the shape of the answer a terminal gives it, and what reads that answer
// into what the answers tell (TerminalAnswers). The rows asked go out as
// one question, in the table's order; the attributes request ends it.
//
// A new question is a row, and, if its answer is new, a reader; the reply
// filter (replies.h) tells its answer from the keys by its shape and hands
// it to the readers of that shape.
#ifndef CHESSBOARD_POSIX_TERMINAL_QUESTIONS_H
#define CHESSBOARD_POSIX_TERMINAL_QUESTIONS_H

#include <cstddef>

#include "posix/terminal/colours.h"

// A window's size; 0 if it is not known.
struct WindowSize {
    int rows, columns;
};

// A cursor position, counted from 1 as terminals report it; 0, 0 if the
// report lay outside the window.
struct CursorPosition {
    int row, column;
};

// What the answers have told, and the window they are judged by.
struct TerminalAnswers {
    static constexpr int kMaxReports = 4;  // two per question, at most two questions
    WindowSize window{};
    // The reports seen so far, in their order; more than kMaxReports are
    // counted but not kept.
    CursorPosition report[kMaxReports] = {};
    int reports = 0;
    ColourAnswers colours{};
};

// The shapes of answers: none; a string (ESC ] ... ST); a cursor position
// report (ESC [ row ; column R); the attributes (ESC [ ? numbers c).
enum class AnswerShape { kNothing, kString, kPosition, kAttributes };

// What is asked: the columns that `glyph` (in the terminal's charset; none
// where `glyph_size` is 0) moves the cursor; if `colours`, the terminal's
// colours, the window's and its palette's; if `palette`, its palette's.
struct Measurement {
    const char* glyph;
    std::size_t glyph_size;
    bool colours;
    bool palette = false;
};

constexpr std::size_t kMaxGlyph = 32;
constexpr std::size_t kQuestionSize = 256 + 2 * kMaxGlyph;

// Writes the question for `what` into `question` (a glyph of at most
// kMaxGlyph bytes) and returns its length; `reports` is set to the number
// of position requests in it.
std::size_t Question(const Measurement& what, char (&question)[kQuestionSize], int& reports);

// Hands the body of an answer of `shape` (between its introducer and its
// end) to the readers of that shape, in the table's order, until one takes
// it as its question's.
void ReadAnswer(AnswerShape shape, const char* body, std::size_t size, TerminalAnswers& answers);

constexpr int kAskAgain = -2;

// What the reports tell, once every answer to the question has come: the
// glyph's advance (0, 1 or 2 columns), -1 if that cannot be told, or
// kAskAgain: a terminal holds its cursor in the last column until the next
// character, so too near the right edge of the window, the glyph would
// wrap, and it is measured again wherever the cursor is then (once).
int AdvanceFrom(const TerminalAnswers& answers, bool asked_again);

#endif
