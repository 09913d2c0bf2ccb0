#include "measure-posix.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "collect-posix.h"
#include "guard-posix.h"

namespace {

const std::size_t kMaxGlyph = 32;

TypedKeys typed;  // the keys typed while the terminal is asked

bool SameTerminal(int fd, const struct stat& screen) {
    struct stat other;
    return isatty(fd) != 0 && fstat(fd, &other) == 0 && other.st_rdev == screen.st_rdev;
}

// Where the terminal on standard output answers: standard input where it is
// that terminal, otherwise the controlling terminal where that is the one.
// -1 where neither is, and in the background, where changing the
// terminal's settings would stop the program.
int AnswerChannel(bool& is_input) {
    struct stat screen;
    if (fstat(STDOUT_FILENO, &screen) != 0) return -1;
    is_input = SameTerminal(STDIN_FILENO, screen);
    const bool controlling = tcgetsid(STDOUT_FILENO) == getsid(0);
    int answers = is_input ? STDIN_FILENO : controlling ? open("/dev/tty", O_RDWR | O_NOCTTY) : -1;
    if (answers >= 0 && tcgetpgrp(answers) != getpgrp()) {
        if (!is_input) close(answers);
        answers = -1;
    }
    return answers;
}

// The question: `before`, then the colour questions where asked for, then,
// where there is a glyph, the cursor saved, where it is, the glyph, where
// it is now, the cursor back, two spaces over the glyph and the cursor back
// again (saved once more, for terminals that restore a saved position only
// once). Last, the request for the terminal's attributes (primary device
// attributes, ESC [ c), which ends the answers: every terminal answers it,
// xterm, VTE, kitty, alacritty, Konsole, qterminal, urxvt, mlterm, st, the
// Linux console, GNU screen and tmux alike, where st answers no status
// request and tmux no colour question.
bool Ask(const char* before,
         bool colours,
         const char* glyph,
         std::size_t size,
         WriteOut write_out,
         TerminalReplies& replies) {
    char probe[192];
    std::size_t length = 0;
    const auto append = [&](const char* bytes, std::size_t count) {
        std::memcpy(probe + length, bytes, count);
        length += count;
    };
    append(before, std::strlen(before));
    char colour_questions[kColourQuestionsSize];
    if (colours) append(colour_questions, ColourQuestions(colour_questions));
    if (size > 0) {
        append("\0337\033[6n", 6);
        append(glyph, size);
        append("\033[6n\0338\0337  \0338", 12);
    }
    append("\033[c", 3);
    replies.Expect();
    return write_out(probe, length);
}

// The columns between two reports on one row, or -1.
int Advance(const CursorPosition& before, const CursorPosition& after) {
    const int advance = after.column - before.column;
    return before.row > 0 && after.row == before.row && advance >= 0 && advance <= 2 ? advance : -1;
}

// Asks, then reads the answers and the keys typed meanwhile until all
// have come or the patience counted from `start` has run out. True where
// every answer came.
bool AskAndCollect(int channel,
                   const char* before,
                   bool colours,
                   const char* glyph,
                   std::size_t size,
                   WriteOut write_out,
                   TerminalReplies& replies,
                   TypedKeys* keys,
                   const timespec& start) {
    if (!Ask(before, colours, glyph, size, write_out, replies)) return false;
    Collect(channel, replies, keys, start);
    return replies.due() == 0;
}

int AskAndWait(int channel,
               const char* glyph,
               std::size_t size,
               bool colours,
               WriteOut write_out,
               TerminalReplies& replies,
               TypedKeys* keys,
               int columns) {
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    if (!AskAndCollect(channel, "", colours, glyph, size, write_out, replies, keys, start)) return -1;
    if (size == 0 || replies.reports() != 2) return -1;
    // A terminal holds its cursor in the last column until the next
    // character: too near the right edge, the glyph would wrap. After a
    // signal, no more questions.
    const bool near_edge = columns > 0 && replies.report(0).column > columns - 2;
    if (!near_edge) return Advance(replies.report(0), replies.report(1));
    if (guard::Noted() != 0 || !AskAndCollect(channel, "\r\n", false, glyph, size, write_out, replies, keys, start)) {
        return -1;
    }
    if (replies.reports() != 4) return -1;
    return Advance(replies.report(2), replies.report(3));
}

// Asks with the terminal quiet. Keys typed before, which it has shown,
// are not shown again; those typed meanwhile are, once it is as it was.
int QuietlyAskAndWait(int channel,
                      const char* glyph,
                      std::size_t size,
                      bool colours,
                      WriteOut write_out,
                      TerminalReplies& replies,
                      InputBuffer* input,
                      int columns) {
    TypedKeys* const keys = input != nullptr ? &typed : nullptr;
    if (input != nullptr) {
        typed.Clear(guard::Saved(), input->Keep(nullptr, 0));
        TakeTypedLines(channel, replies, typed);
    }
    guard::Quiet();
    TakeTypedLine(channel, replies, keys);
    const int advance = AskAndWait(channel, glyph, size, colours, write_out, replies, keys, columns);
    guard::Restore();
    TakeLeftOver(channel, replies, keys);
    guard::TakeNoted();  // a signal ends the program here; Ctrl-Z stops it until fg
    guard::Release();
    if (input != nullptr) {
        input->Keep(typed.bytes(), typed.size());
        if (typed.ended()) input->KeepEnd();
        typed.Show(write_out);
    }
    return advance;
}

}  // namespace

int MeasureAdvance(const char* glyph,
                   std::size_t size,
                   bool ask_colours,
                   WriteOut write_out,
                   TerminalReplies& replies,
                   InputBuffer& input,
                   bool& answers_on_input) {
    winsize window{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0) window = winsize{};
    replies.Clear(window.ws_row, window.ws_col);
    answers_on_input = false;
    if (size > kMaxGlyph) return -1;
    const int channel = AnswerChannel(answers_on_input);
    if (channel < 0) return -1;
    int advance = -1;
    if (guard::Save(channel)) {
        advance = QuietlyAskAndWait(
            channel, glyph, size, ask_colours, write_out, replies, answers_on_input ? &input : nullptr, window.ws_col);
    }
    if (!answers_on_input) close(channel);
    return advance;
}
