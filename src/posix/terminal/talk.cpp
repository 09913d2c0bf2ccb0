#include "posix/terminal/talk.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "posix/terminal/collect.h"
#include "posix/terminal/settings.h"

namespace {

// Keys read and not yet edited: those of one read, or all that came while
// answers were awaited.
constexpr std::size_t kKeysSize = 4096;
constexpr std::size_t kKeysRoom = kKeysSize + TerminalReplies::kMaxHeld + 1;

// Where a key comes from: typed while the program runs, to be edited; or
// typed before, edited and shown by the terminal itself, one of its keys
// or the mark that an end of file left in its line (a NUL).
enum class Origin : unsigned char { kTyped, kShown, kEndOfFile };

// All that the talk keeps.
struct Talk {
    bool asking = false, edits = false, question_out = false, asked_again = false, measured = false;
    bool taking_signal = false;  // the answers are awaited before a signal is taken
    int channel = -1;
    int columns = 0;
    int advance = -1;
    Measurement what{};  // its glyph in `glyph`, to ask again
    char glyph[kMaxGlyph] = {};
    Writer write{};
    TerminalReplies* replies = nullptr;
    timespec start{};
    char question[kQuestionSize] = {};
    std::size_t question_size = 0;
    LineEditor editor;
    char keys[kKeysRoom] = {};
    Origin origin[kKeysRoom] = {};
    std::size_t keys_at = 0, keys_size = 0;
    // Keys typed before the program started, which the terminal had
    // edited and shown: the bytes waiting once its editing was off, those
    // of them in whole lines (ends of file not counted), and how many of
    // them have been read. They stay in the terminal until the menu needs
    // them, and the question waits for them.
    std::size_t waiting = 0, in_lines = 0, taken = 0;
    bool lines_taken = false;        // every whole line has been read
    unsigned char last_shown = 0;    // the last key of them read
    bool line_typed_before = false;  // the last line handed over was ended so
};
Talk state;

bool SameTerminal(int fd, const struct stat& screen) {
    struct stat other;
    return isatty(fd) != 0 && fstat(fd, &other) == 0 && other.st_rdev == screen.st_rdev;
}

bool InForeground(int terminal) { return tcgetpgrp(terminal) == getpgrp(); }

// Standard input is a pipe or a socket: whoever writes to it may read the
// terminal too (`cat | chessboard`), and would get its answers.
bool InputFromAnotherProgram() {
    struct stat input;
    return fstat(STDIN_FILENO, &input) == 0 && (S_ISFIFO(input.st_mode) || S_ISSOCK(input.st_mode));
}

// The controlling terminal, opened above the standard streams, so that it
// never stands in for one that is closed (`chessboard <&-`); or -1.
int OpenControllingTerminal() {
    const int opened = open("/dev/tty", O_RDWR | O_NOCTTY);
    if (opened < 0 || opened > STDERR_FILENO) return opened;
    const int moved = fcntl(opened, F_DUPFD, STDERR_FILENO + 1);
    close(opened);
    return moved;
}

// Where the terminal on standard output answers: standard input if it is
// that terminal, otherwise the controlling terminal if that is the one and
// no other program may read it; -1 if neither is, and in the background.
int AnswerChannel(bool& is_input) {
    struct stat screen;
    if (fstat(STDOUT_FILENO, &screen) != 0) return -1;
    is_input = SameTerminal(STDIN_FILENO, screen);
    const bool controlling = tcgetsid(STDOUT_FILENO) == getsid(0) && !InputFromAnotherProgram();
    int answers = is_input ? STDIN_FILENO : controlling ? OpenControllingTerminal() : -1;
    if (answers >= 0 && !InForeground(answers)) {
        if (!is_input) close(answers);
        answers = -1;
    }
    return answers;
}

Conversation Talking() { return Conversation{state.channel, *state.replies, state.start}; }

KeptKeys Kept() { return KeptKeys{state.keys, sizeof state.keys, state.keys_size}; }

// The bytes the terminal holds for reading.
std::size_t Waiting(int terminal) {
    int count = 0;
    return ioctl(terminal, FIONREAD, &count) == 0 && count > 0 ? static_cast<std::size_t>(count) : 0;
}

void SetOrigin(std::size_t from, Origin origin) {
    for (std::size_t at = from; at < state.keys_size; ++at) state.origin[at] = origin;
}

// The keys from `at` on move `by` places: forward, or back over those
// before them.
void MoveKeys(std::size_t at, long by) {
    const std::size_t size = state.keys_size - at;
    std::memmove(state.keys + at + by, state.keys + at, size);
    std::memmove(state.origin + at + by, state.origin + at, size);
    state.keys_size = static_cast<std::size_t>(static_cast<long>(state.keys_size) + by);
}

// The keys of whole lines that ended no line were pushed to the terminal's
// reader unshown, as a shell that had echo off left them: edited as typed,
// at `at`, ahead of the keys there.
void Retype(std::size_t at) {
    state.lines_taken = true;
    char line[LineEditor::kLineSize];
    // Those beyond the room for keys are dropped, as a full terminal drops them.
    const std::size_t size = std::min(state.editor.Retract(line), sizeof state.keys - state.keys_size);
    MoveKeys(at, static_cast<long>(size));
    std::memcpy(state.keys + at, line, size);
    for (std::size_t i = at; i < at + size; ++i) state.origin[i] = Origin::kTyped;
}

// The question goes out: the patience starts.
void QuestionGoesOut() {
    state.question_out = true;
    clock_gettime(CLOCK_MONOTONIC, &state.start);
}

// Sends the question now, unless it has gone out or nothing is asked.
void SendQuestion() {
    if (!state.asking || state.question_out) return;
    QuestionGoesOut();
    state.write(state.question, state.question_size);
}

// A signal key acts as the terminal makes it act: on the whole job, and,
// where Ctrl-S holds the output (IXON), letting it go on. The program stops
// the output once more itself, so that it is the program's to start.
void SendSignal(int signal) {
    if ((guard::Saved().c_iflag & IXON) != 0) {
        (void)tcflow(state.channel, TCOOFF);
        (void)tcflow(state.channel, TCOON);
    }
    (void)kill(0, signal);
}

// A signal key in the line begun before the question cannot have been
// shown: the terminal, editing lines then, would have sent its signal,
// unless literal next came before it. It was typed as the terminal was
// made quiet.
bool TypedSinceQuiet(unsigned char key) {
    const termios& saved = guard::Saved();
    const auto is = [&](int index) {
        return saved.c_cc[index] != _POSIX_VDISABLE && key == saved.c_cc[index];
    };
    const bool literal = (saved.c_lflag & IEXTEN) != 0 && saved.c_cc[VLNEXT] != _POSIX_VDISABLE &&
                         state.last_shown == saved.c_cc[VLNEXT];
    return (saved.c_lflag & ISIG) != 0 && !literal && (is(VINTR) || is(VQUIT) || is(VSUSP));
}

// Reads one byte into the kept keys, and tells where its keys come from.
ssize_t ReadOne() {
    const std::size_t from = state.keys_size;
    const std::size_t position = state.taken;
    const bool shown = position < state.waiting;
    Conversation terminal = Talking();
    KeptKeys keys = Kept();
    const ssize_t got = ReadKeys(terminal, 1, keys);
    state.keys_size = keys.size;
    if (got <= 0) return got;
    if (!shown) {
        SetOrigin(from, Origin::kTyped);
        return got;
    }
    const bool one_key = state.keys_size == from + 1;
    const auto key = static_cast<unsigned char>(one_key ? state.keys[from] : 0);
    if (one_key && position >= state.in_lines && TypedSinceQuiet(key)) {
        state.waiting = position;  // what was shown ends before it
        SetOrigin(from, Origin::kTyped);
        SendQuestion();
        return got;
    }
    ++state.taken;
    state.last_shown = key;
    // An end of file's mark belongs to the whole lines, which do not count it.
    const bool mark = one_key && key == '\0' && position <= state.in_lines;
    if (mark) ++state.in_lines;
    // A lone ESC held as an answer's start, once all is read, was shown as a key.
    const bool all_read = state.taken == state.waiting;
    if (all_read) state.keys_size += state.replies->TakeLoneByte(state.keys + state.keys_size);
    SetOrigin(from, mark ? Origin::kEndOfFile : Origin::kShown);
    if (all_read) SendQuestion();
    if (!state.lines_taken && !mark && position >= state.in_lines) Retype(from);  // the begun line's first key
    return got;
}

// Once every answer has come: the advance, or the question asked again.
void Answered() {
    if (state.measured || !state.question_out || state.replies->due() > 0) return;
    const int advance = AdvanceFrom(*state.replies, state.columns, state.asked_again);
    if (advance != kAskAgain) {
        state.advance = advance;
        state.measured = true;
        return;
    }
    state.asked_again = true;
    char question[kQuestionSize];
    state.write(question, Question(state.what, false, *state.replies, question));
}

// Waits for the terminal and reads one byte of it. False where it has hung
// up or cannot be read (errno). Whole lines typed before the program
// started that ended no line, all read now, are edited first.
bool ReadByte() {
    if (state.keys_at < state.keys_size) return true;  // read while the output waited
    state.keys_at = state.keys_size = 0;
    if (!state.lines_taken && state.taken >= state.in_lines && state.taken == state.waiting) {
        Retype(0);
        return true;
    }
    pollfd terminal{state.channel, POLLIN, 0};
    if (poll(&terminal, 1, -1) < 0) return errno == EINTR;  // a signal: taken before the next read
    const ssize_t got = ReadOne();
    if (got > 0) Answered();
    if (got == 0) {  // emptied by a flush since the poll, or hung up
        errno = 0;
        return (terminal.revents & POLLHUP) == 0;
    }
    return got > 0 || errno == EINTR || errno == EAGAIN;
}

void TakeSignal(Echo& echo);
void SignalKeysFrom(std::size_t from);

// Waits for the answers still due, if the question has gone out, within
// the patience; keys typed meanwhile are kept for the next line, after
// those not yet edited.
void AwaitDue() {
    if (!state.asking || !state.question_out) return;
    MoveKeys(state.keys_at, -static_cast<long>(state.keys_at));
    state.keys_at = 0;
    const std::size_t before = state.keys_size;
    Conversation terminal = Talking();
    KeptKeys keys = Kept();
    state.taken += Collect(terminal, keys, Answered);
    state.keys_size = keys.size;
    SetOrigin(before, Origin::kTyped);
    if (state.edits) SignalKeysFrom(before);
}

// Signal keys among the keys kept from `from` on act at once, as the
// terminal would have made them act: a program waiting for the answers
// before it draws is interrupted, stopped or ended there.
void SignalKeysFrom(std::size_t from) {
    Echo echo(state.write);
    for (std::size_t at = from; at < state.keys_size;) {
        const auto key = static_cast<unsigned char>(state.keys[at]);
        if (state.editor.SignalOf(key) == 0) {
            ++at;
            continue;
        }
        int signal = 0;
        state.editor.Key(key, echo, signal);
        MoveKeys(at + 1, -1);
        SendSignal(signal);
    }
    if (guard::Noted() != 0 && !state.taking_signal) TakeSignal(echo);
    echo.Flush();
}

// A signal noted meanwhile, taken with the answers in and the terminal as
// it was: an ending one ends the program here. After a stop, the terminal
// is quiet again once the program is back in the foreground, and the
// prompt's line is shown anew.
void TakeSignal(Echo& echo) {
    if (guard::Noted() == 0) return;
    echo.Flush();
    state.taking_signal = true;
    AwaitDue();
    state.taking_signal = false;
    guard::TakeNoted();
    while (!InForeground(state.channel)) {
        (void)raise(SIGTTIN);  // as a read in the background would
        guard::TakeNoted();
    }
    guard::Quiet();
    state.editor.Redraw(echo);
    echo.Flush();
}

}  // namespace

bool talk::Begin(const Measurement& what, const Writer& write, TerminalReplies& replies) {
    winsize window{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0) window = winsize{};
    replies.Clear(WindowSize{window.ws_row, window.ws_col});
    bool is_input = false;
    const int channel = AnswerChannel(is_input);
    if (channel < 0) return false;
    if (what.glyph_size > kMaxGlyph || !guard::Save(channel)) {
        if (!is_input) close(channel);
        return false;
    }
    state.channel = channel;
    state.edits = is_input;
    std::memcpy(state.glyph, what.glyph, what.glyph_size);
    state.what = Measurement{state.glyph, what.glyph_size, what.colours};
    state.write = write;
    state.replies = &replies;
    state.columns = window.ws_col;
    state.question_size = Question(what, what.colours, replies, state.question);
    state.asking = true;
    if (state.edits) {
        // The terminal turns Enter into a line end itself, quiet or not.
        termios edited = guard::Saved();
        edited.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
        state.editor.Begin(edited);
        state.in_lines = Waiting(channel);  // while the terminal edits lines: whole lines alone
    }
    guard::Quiet();
    if (state.edits) state.waiting = Waiting(channel);  // the begun line too
    return true;
}

bool talk::EditsKeys() { return state.edits; }

void talk::UntilWritable() {
    if (!state.edits) return;
    for (;;) {
        // A signal noted here, or during a write cut short, is taken once
        // nothing can be written.
        pollfd streams[2] = {{STDOUT_FILENO, POLLOUT, 0}, {state.channel, POLLIN, 0}};
        const int ready = poll(streams, 2, guard::Noted() != 0 ? 0 : -1);
        if (ready < 0 && errno != EINTR) return;
        if (ready > 0 && (streams[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) return;
        if (ready <= 0) {
            Echo echo(state.write);
            TakeSignal(echo);  // a stop comes back here; an ending signal does not
            continue;
        }
        if ((streams[1].revents & POLLIN) == 0) return;  // hung up: the write says how
        const std::size_t from = state.keys_size;
        if (ReadOne() <= 0) return;
        Answered();
        SignalKeysFrom(from);  // which lets the held output go on
    }
}

bool talk::LineTypedBefore() { return state.line_typed_before; }

std::size_t talk::TakeQuestion(char* out) {
    if (!state.asking || state.question_out) return 0;
    if (guard::Noted() != 0) {  // typed before anything was shown: taken before it
        Echo echo(state.write);
        TakeSignal(echo);
    }
    if (state.taken < state.waiting) return 0;  // the answers would queue behind those keys
    QuestionGoesOut();
    std::memcpy(out, state.question, state.question_size);
    return state.question_size;
}

void talk::Output(const char* bytes, std::size_t size) {
    if (state.edits) state.editor.Output(bytes, size);
}

namespace {

// The next kept key, edited, or taken as the terminal had edited it.
LineEditor::Step TakeKey(Echo& echo) {
    int signal = 0;
    const Origin origin = state.origin[state.keys_at];
    const auto key = static_cast<unsigned char>(state.keys[state.keys_at++]);
    const LineEditor::Step step = origin == Origin::kTyped       ? state.editor.Key(key, echo, signal)
                                  : origin == Origin::kEndOfFile ? state.editor.ShownEndOfFile()
                                                                 : state.editor.Shown(key);
    if (signal != 0) SendSignal(signal);
    if (step != LineEditor::Step::kEditing) state.line_typed_before = origin != Origin::kTyped;
    return step;
}

}  // namespace

long talk::ReadLine(char* buffer, std::size_t size) {
    Echo echo(state.write);
    for (;;) {
        TakeSignal(echo);
        while (state.keys_at < state.keys_size && guard::Noted() == 0) {
            const LineEditor::Step step = TakeKey(echo);
            if (step == LineEditor::Step::kEditing) continue;
            echo.Flush();
            const std::size_t length = step == LineEditor::Step::kLine ? state.editor.size() : 0;
            std::memcpy(buffer, state.editor.line(), length < size ? length : size);
            state.editor.NextLine();
            return static_cast<long>(length < size ? length : size);
        }
        echo.Flush();
        if (guard::Noted() == 0 && !ReadByte()) return errno == 0 ? 0 : -1;
    }
}

void talk::Await() {
    SendQuestion();
    AwaitDue();
}

int talk::Advance() {
    Await();
    return state.advance;
}

void talk::End() {
    if (!state.asking) return;
    AwaitDue();
    state.asking = false;
    guard::Release();
    if (!state.edits) close(state.channel);
}
