#include "measure-posix.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "collect-posix.h"
#include "colours-posix.h"
#include "guard-posix.h"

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

const std::size_t kMaxGlyph = 32;

TypedKeys typed;  // the keys typed while the terminal is asked

// A question being put together.
class QuestionText {
public:
    void Add(const char* text) { Add(text, std::strlen(text)); }
    void Add(const char* bytes, std::size_t size) {
        std::memcpy(text_ + length_, bytes, size);
        length_ += size;
    }
    const char* text() const { return text_; }
    std::size_t length() const { return length_; }

private:
    char text_[kColourQuestionsSize + 2 * kMaxGlyph + 64] = {};
    std::size_t length_ = 0;
};

bool SameTerminal(int fd, const struct stat& screen) {
    struct stat other;
    return isatty(fd) != 0 && fstat(fd, &other) == 0 && other.st_rdev == screen.st_rdev;
}

// Where the terminal on standard output answers: standard input if it is
// that terminal, otherwise the controlling terminal if that is the one; -1
// if neither is, and in the background, where changing the terminal's
// settings would stop the program.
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

// The columns between two reports on one row, or -1.
int Advance(const CursorPosition& before, const CursorPosition& after) {
    const int advance = after.column - before.column;
    return before.row > 0 && after.row == before.row && advance >= 0 && advance <= 2 ? advance : -1;
}

// One measurement: what is asked, of which terminal, on which channel, in
// a window how wide, and the conversation with it.
class Asking {
public:
    Asking(const Measurement& what, TerminalLink& terminal, int channel, const winsize& window)
        : what_(what), terminal_(terminal), columns_(window.ws_col), talk_{channel, terminal.replies, nullptr, {}} {}

    // With the terminal quiet. Keys typed before, which it has shown, are
    // not shown again; those typed meanwhile are, once it is as it was.
    int QuietlyAskAndWait(bool keep_keys) {
        if (keep_keys) {
            talk_.keys = &typed;
            typed.Clear(guard::Saved(), terminal_.input.Keep(nullptr, 0));
            TakeTypedLines(talk_);
        }
        guard::Quiet();
        TakeTypedLine(talk_);
        const int advance = AskAndWait();
        guard::Restore();
        TakeLeftOver(talk_);
        guard::TakeNoted();  // a signal ends the program here; Ctrl-Z stops it until fg
        guard::Release();
        if (keep_keys) {
            terminal_.input.Keep(typed.bytes(), typed.size());
            if (typed.ended()) terminal_.input.KeepEnd();
            typed.Show(terminal_.write);
        }
        return advance;
    }

private:
    // `before`, the colour questions if `colours`, the glyph between two
    // position requests (if there is one: the cursor saved first and put
    // back after, two spaces over the glyph, and the cursor back again,
    // saved once more for terminals that restore a position only once),
    // and last the attributes request, which ends the answers.
    bool Ask(const char* before, bool colours) {
        QuestionText question;
        question.Add(before);
        if (colours) {
            char colour_questions[kColourQuestionsSize];
            question.Add(colour_questions, ColourQuestions(colour_questions));
        }
        if (what_.glyph_size > 0) {
            question.Add(kSaveCursor);
            question.Add(kCursorPosition);
            question.Add(what_.glyph, what_.glyph_size);
            question.Add(kCursorPosition);
            question.Add(kRestoreCursor);
            question.Add(kSaveCursor);
            question.Add("  ");
            question.Add(kRestoreCursor);
        }
        question.Add(kDeviceAttributes);
        terminal_.replies.Expect(what_.glyph_size > 0 ? 2 : 0);
        return terminal_.write(question.text(), question.length()) == 0;
    }

    // Asks, then reads the answers and the keys typed meanwhile until all
    // have come or the patience has run out. True if every answer came.
    bool AskAndCollect(const char* before, bool colours) {
        if (!Ask(before, colours)) return false;
        Collect(talk_);
        return terminal_.replies.due() == 0;
    }

    int AskAndWait() {
        clock_gettime(CLOCK_MONOTONIC, &talk_.start);
        const TerminalReplies& replies = terminal_.replies;
        if (!AskAndCollect("", what_.colours) || what_.glyph_size == 0 || replies.reports() != 2) return -1;
        // A terminal holds its cursor in the last column until the next
        // character: too near the right edge, the glyph would wrap. After a
        // signal, no more questions.
        const bool near_edge = columns_ > 0 && replies.report(0).column > columns_ - 2;
        if (!near_edge) return Advance(replies.report(0), replies.report(1));
        if (guard::Noted() != 0 || !AskAndCollect("\r\n", false) || replies.reports() != 4) return -1;
        return Advance(replies.report(2), replies.report(3));
    }

    const Measurement& what_;
    TerminalLink& terminal_;
    int columns_;
    Conversation talk_;
};

}  // namespace

Measured MeasureAdvance(const Measurement& what, TerminalLink& terminal) {
    winsize window{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0) window = winsize{};
    terminal.replies.Clear(WindowSize{window.ws_row, window.ws_col});
    Measured measured{-1, false};
    if (what.glyph_size > kMaxGlyph) return measured;
    const int channel = AnswerChannel(measured.answers_on_input);
    if (channel < 0) return measured;
    if (guard::Save(channel)) {
        Asking asking(what, terminal, channel, window);
        measured.advance = asking.QuietlyAskAndWait(measured.answers_on_input);
    }
    if (!measured.answers_on_input) close(channel);
    return measured;
}
