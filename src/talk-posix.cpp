#include "talk-posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "collect-posix.h"
#include "guard-posix.h"

namespace {

// Keys read and not yet edited: those of one read, or all that came while
// answers were awaited.
constexpr std::size_t kKeysSize = 4096;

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
    char keys[kKeysSize + TerminalReplies::kMaxHeld + 1] = {};
    std::size_t keys_at = 0, keys_size = 0;
};
Talk state;

bool SameTerminal(int fd, const struct stat& screen) {
    struct stat other;
    return isatty(fd) != 0 && fstat(fd, &other) == 0 && other.st_rdev == screen.st_rdev;
}

bool InForeground(int terminal) { return tcgetpgrp(terminal) == getpgrp(); }

// Where the terminal on standard output answers: standard input if it is
// that terminal, otherwise the controlling terminal if that is the one; -1
// if neither is, and in the background.
int AnswerChannel(bool& is_input) {
    struct stat screen;
    if (fstat(STDOUT_FILENO, &screen) != 0) return -1;
    is_input = SameTerminal(STDIN_FILENO, screen);
    const bool controlling = tcgetsid(STDOUT_FILENO) == getsid(0);
    int answers = is_input ? STDIN_FILENO : controlling ? open("/dev/tty", O_RDWR | O_NOCTTY) : -1;
    if (answers >= 0 && !InForeground(answers)) {
        if (!is_input) close(answers);
        answers = -1;
    }
    return answers;
}

Conversation Talking() { return Conversation{state.channel, *state.replies, state.start}; }

KeptKeys Kept() { return KeptKeys{state.keys, sizeof state.keys, state.keys_size}; }

// Reads into the kept keys, at most `most` bytes.
ssize_t ReadIntoKeys(std::size_t most) {
    Conversation terminal = Talking();
    KeptKeys keys = Kept();
    const ssize_t got = ReadKeys(terminal, most, keys);
    state.keys_size = keys.size;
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

// Lines typed before the question, which the terminal has edited and
// shown: readable while its line editing is still on, each read a line.
// They go to the input, an end of input (Ctrl-D) included. Keys typed
// while a shell had line editing off come as a line without its end:
// nobody has shown them, and they are edited here. A terminal that was
// not editing lines has shown the keys as they came: input as they are.
void TakeTypedLines(InputBuffer& input) {
    const termios& saved = guard::Saved();
    const bool editing = (saved.c_lflag & ICANON) != 0;
    while (Readable(state.channel) && state.keys_size == 0) {
        const ssize_t got = ReadIntoKeys(kKeysSize);
        if (got == 0) input.KeepEnd();
        if (got <= 0) return;
        const auto last = static_cast<unsigned char>(state.keys_size > 0 ? state.keys[state.keys_size - 1] : '\n');
        const bool whole = last == '\n' || (saved.c_cc[VEOL] != _POSIX_VDISABLE && last == saved.c_cc[VEOL]);
        if (!editing || whole) {
            input.Keep(state.keys, state.keys_size);
            state.keys_size = 0;
        }
    }
}

// The line begun before the question, which the terminal has shown:
// readable once its line editing is off.
void TakeTypedLine() {
    if (!Readable(state.channel)) return;
    char* const begun = state.keys + state.keys_size;
    const std::size_t before = state.keys_size;
    ReadIntoKeys(kKeysSize - before);
    state.editor.TakeShown(begun, state.keys_size - before);
    state.keys_size = before;
}

// Waits for the terminal and reads one byte of it. False where it has hung
// up or cannot be read (errno).
bool ReadByte() {
    state.keys_at = state.keys_size = 0;
    pollfd terminal{state.channel, POLLIN, 0};
    if (poll(&terminal, 1, -1) < 0) return errno == EINTR;  // a signal: taken before the next read
    const ssize_t got = ReadIntoKeys(1);
    if (got > 0) Answered();
    if (got == 0) {  // emptied by a flush since the poll, or hung up
        errno = 0;
        return (terminal.revents & POLLHUP) == 0;
    }
    return got > 0 || errno == EINTR || errno == EAGAIN;
}

void TakeSignal(Echo& echo);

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
        std::memmove(state.keys + at, state.keys + at + 1, state.keys_size - at - 1);
        --state.keys_size;
        (void)kill(0, signal);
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
    talk::Await();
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

bool talk::Begin(const Measurement& what, const Writer& write, TerminalReplies& replies, InputBuffer& input) {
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
        TakeTypedLines(input);
    }
    guard::Quiet();
    if (state.edits) TakeTypedLine();
    return true;
}

bool talk::EditsKeys() { return state.edits; }

std::size_t talk::TakeQuestion(char* out) {
    if (!state.asking || state.question_out) return 0;
    state.question_out = true;
    clock_gettime(CLOCK_MONOTONIC, &state.start);
    std::memcpy(out, state.question, state.question_size);
    return state.question_size;
}

void talk::Output(const char* bytes, std::size_t size) {
    if (state.edits) state.editor.Output(bytes, size);
}

long talk::ReadLine(char* buffer, std::size_t size) {
    Echo echo(state.write);
    for (;;) {
        TakeSignal(echo);
        while (state.keys_at < state.keys_size && guard::Noted() == 0) {
            int signal = 0;
            const auto key = static_cast<unsigned char>(state.keys[state.keys_at++]);
            const LineEditor::Step step = state.editor.Key(key, echo, signal);
            if (signal != 0) (void)kill(0, signal);  // to the whole job, as the terminal sends it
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
    if (!state.asking || !state.question_out) return;
    // Keys typed meanwhile are kept for the next line, after those not yet edited.
    std::memmove(state.keys, state.keys + state.keys_at, state.keys_size - state.keys_at);
    state.keys_size -= state.keys_at;
    state.keys_at = 0;
    const std::size_t before = state.keys_size;
    Conversation terminal = Talking();
    KeptKeys keys = Kept();
    Collect(terminal, keys, Answered);
    state.keys_size = keys.size;
    if (state.edits) SignalKeysFrom(before);
}

int talk::Advance() {
    Await();
    return state.advance;
}

void talk::End() {
    if (!state.asking) return;
    Await();
    state.asking = false;
    guard::Release();
    if (!state.edits) close(state.channel);
}
