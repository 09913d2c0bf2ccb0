#include "measure-posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const int kPatienceMs = 1000;  // for a terminal that never answers, in all
const std::size_t kChunk = 4096;
const std::size_t kMaxGlyph = 32;

// Signals whose default action ends (or, Ctrl-Z, stops) the program: while
// it waits, they are noted, and taken once the terminal is as it was.
const int kNotedSignals[] = {SIGHUP, SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
                             SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,  SIGTSTP};
// Faults cannot wait: the settings come back at once.
const int kFaultSignals[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV};
constexpr int kNotedCount = sizeof kNotedSignals / sizeof kNotedSignals[0];
constexpr int kFaultCount = sizeof kFaultSignals / sizeof kFaultSignals[0];

// The terminal being asked and its settings, for the signal handlers too.
int channel = -1;
termios saved;
volatile sig_atomic_t changed = 0;  // the settings are not the saved ones
volatile sig_atomic_t noted = 0;    // a signal to take, or 0
struct sigaction previous[kNotedCount + kFaultCount];

// A program in the background that changes the terminal's settings is
// stopped (SIGTTOU), unless it blocks that signal.
void SetSettings(const termios& settings) {
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old);
    tcsetattr(channel, TCSANOW, &settings);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

void Restore() {
    if (changed) SetSettings(saved);
    changed = 0;
}

// An ending signal outranks Ctrl-Z.
void Note(int signal_number) {
    if (noted == 0 || noted == SIGTSTP) noted = signal_number;
}

void Install(int signal_number, void (*handler)(int)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

// The signal's own action, now that the terminal is as it was.
void Raise(int signal_number) {
    Install(signal_number, SIG_DFL);
    raise(signal_number);
}

void RestoreAndRaise(int signal_number) {
    Restore();
    Raise(signal_number);  // delivered once the handler returns
}

// Signals that the program's parent ignores stay ignored.
void Guard() {
    for (int i = 0; i < kNotedCount + kFaultCount; ++i) {
        const int signal_number = i < kNotedCount ? kNotedSignals[i] : kFaultSignals[i - kNotedCount];
        sigaction(signal_number, nullptr, &previous[i]);
        if (previous[i].sa_handler != SIG_IGN) Install(signal_number, i < kNotedCount ? Note : RestoreAndRaise);
    }
}

void Unguard() {
    for (int i = 0; i < kNotedCount + kFaultCount; ++i) {
        sigaction(i < kNotedCount ? kNotedSignals[i] : kFaultSignals[i - kNotedCount], &previous[i], nullptr);
    }
}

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

long MillisecondsSince(const timespec& start) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// One read from the terminal, its answers taken out and its keys kept in
// `input`, unless that is null. What read() returned.
ssize_t ReadAnswersAndKeys(TerminalReplies& replies, InputBuffer* input) {
    char bytes[TerminalReplies::kMaxSequence + kChunk];
    char* const read_into = bytes + TerminalReplies::kMaxSequence;
    const std::size_t room = input != nullptr ? input->Keep(nullptr, 0) : kChunk;
    const ssize_t got = read(channel, read_into, room < kChunk ? room : kChunk);
    if (got <= 0) return got;
    const std::size_t keys = replies.Filter(read_into, static_cast<std::size_t>(got), bytes);
    if (input != nullptr) input->Keep(bytes, keys);
    return got;
}

// Reads from the terminal until no answer is due or the patience, counted
// from `start`, has run out; a noted signal ends it early where
// `until_signal`. The keys go to `input`, unless it is null, and an end of
// input there too. It stops short where `input` has no room left.
void Collect(TerminalReplies& replies, InputBuffer* input, const timespec& start, bool until_signal) {
    bool ended = false;
    for (long left = kPatienceMs; replies.due() > 0 && left > 0 && !(until_signal && noted != 0);
         left = kPatienceMs - MillisecondsSince(start)) {
        if (input != nullptr && input->Keep(nullptr, 0) == 0) break;
        pollfd answer{channel, POLLIN, 0};
        const int ready = poll(&answer, 1, static_cast<int>(left));
        if (ready == 0 || (ready < 0 && errno != EINTR)) break;
        if (ready < 0) continue;
        const ssize_t got = ReadAnswersAndKeys(replies, input);
        if (got == 0 && ended) break;  // hung up
        if (got == 0 && input != nullptr) {  // Ctrl-D on a line of its own: later keys are not input
            input->KeepEnd();
            input = nullptr;
        }
        ended = got == 0;
        if (got < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) break;
    }
}

// Takes a noted signal: the answers still due are collected first, so that
// none is left for the shell, and the settings come back. Ctrl-Z stops the
// program here; the wait is over when it goes on.
void TakeSignal(TerminalReplies& replies, const timespec& start) {
    while (noted != 0) {
        const int signal_number = noted;
        noted = 0;
        Collect(replies, nullptr, start, false);
        Restore();
        Raise(signal_number);
        Install(signal_number, Note);
    }
}

// Keys typed before the question, which the terminal has echoed already.
void TakeTypedAhead(TerminalReplies& replies, InputBuffer* input) {
    pollfd typed{channel, POLLIN, 0};
    while (input != nullptr && poll(&typed, 1, 0) > 0 && (typed.revents & POLLIN) != 0) {
        if (ReadAnswersAndKeys(replies, input) <= 0) return;
    }
}

// Keys typed but not yet ended by Enter: line editing off for a moment
// makes them readable as they stand, erasures done.
void TakeUnendedLine(TerminalReplies& replies, InputBuffer* input) {
    if (input == nullptr || (saved.c_lflag & ICANON) == 0) return;
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    SetSettings(raw);
    ReadAnswersAndKeys(replies, input);
}

// Shows keys as the terminal would have echoed them: control characters
// as ^X where it shows them so.
void Echo(const char* keys, std::size_t size, WriteOut write_out) {
    if ((saved.c_lflag & ECHO) == 0) return;
#ifdef ECHOCTL
    const bool carets = (saved.c_lflag & ECHOCTL) != 0;
#else
    const bool carets = false;
#endif
    char shown[2 * 256];
    while (size > 0) {
        std::size_t length = 0;
        for (; size > 0 && length < 256; ++keys, --size) {
            const unsigned char key = static_cast<unsigned char>(*keys);
            const bool control = (key < 0x20 && key != '\n' && key != '\t') || key == 0x7F;
            if (carets && control) {
                shown[length++] = '^';
                shown[length++] = static_cast<char>(key ^ 0x40);
            } else {
                shown[length++] = static_cast<char>(key);
            }
        }
        if (!write_out(shown, length)) return;
    }
}

// The question: `before`, then the colour questions where asked for, then,
// where there is a glyph, the cursor saved, where it is, the glyph, where
// it is now, two spaces over the glyph and the cursor back; last the status
// request that ends the answers.
bool Ask(const char* before, bool colours, const char* glyph, std::size_t size, WriteOut write_out,
         TerminalReplies& replies) {
    char probe[192];
    std::size_t length = 0;
    const auto append = [&](const char* bytes, std::size_t count) {
        std::memcpy(probe + length, bytes, count);
        length += count;
    };
    append(before, std::strlen(before));
    if (colours) append(kColourQuestions, std::strlen(kColourQuestions));
    if (size > 0) {
        append("\0337\033[6n", 6);
        append(glyph, size);
        append("\033[6n\0338  \0338", 10);
    }
    append("\033[5n", 4);
    replies.Expect();
    return write_out(probe, length);
}

// The columns between two reports on one row, or -1.
int Advance(const CursorPosition& before, const CursorPosition& after) {
    const int advance = after.column - before.column;
    return before.row > 0 && after.row == before.row && advance >= 0 && advance <= 2 ? advance : -1;
}

// Asks (Ask), then reads the answers, and the keys typed meanwhile, until
// all have come or the patience counted from `start` has run out; a signal
// noted meanwhile is taken. True where every answer came.
bool AskAndCollect(const char* before, bool colours, const char* glyph, std::size_t size, WriteOut write_out,
                   TerminalReplies& replies, InputBuffer* input, const timespec& start) {
    if (!Ask(before, colours, glyph, size, write_out, replies)) return false;
    Collect(replies, input, start, true);
    if (noted != 0) TakeSignal(replies, start);
    return replies.due() == 0;
}

int AskAndWait(const char* glyph, std::size_t size, bool colours, WriteOut write_out, TerminalReplies& replies,
               InputBuffer* input, int columns) {
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    if (!AskAndCollect("", colours, glyph, size, write_out, replies, input, start)) return -1;
    if (size == 0 || replies.reports() != 2) return -1;
    // A terminal holds its cursor in the last column until the next
    // character: too near the right edge, the glyph would wrap. (After
    // Ctrl-Z, echo is back on: no more questions.)
    const bool near_edge = columns > 0 && replies.report(0).column > columns - 2;
    if (!near_edge) return Advance(replies.report(0), replies.report(1));
    if (!changed || !AskAndCollect("\r\n", false, glyph, size, write_out, replies, input, start)) return -1;
    if (replies.reports() != 4) return -1;
    return Advance(replies.report(2), replies.report(3));
}

// Echo off; line editing stays, with the status answer's last byte as one
// more line end, so that the answers come as soon as they are whole.
termios QuietSettings() {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    if (quiet.c_lflag & ICANON) {
        quiet.c_cc[VEOL] = 'n';
    } else {
        quiet.c_cc[VMIN] = 1;
        quiet.c_cc[VTIME] = 0;
    }
    return quiet;
}

}  // namespace

int MeasureAdvance(const char* glyph, std::size_t size, bool ask_colours, WriteOut write_out,
                   TerminalReplies& replies, InputBuffer& input, bool& answers_on_input) {
    winsize window{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0) window = winsize{};
    replies.Clear(window.ws_row, window.ws_col);
    answers_on_input = false;
    if (size > kMaxGlyph) return -1;
    channel = AnswerChannel(answers_on_input);
    if (channel < 0) return -1;
    int advance = -1;
    if (tcgetattr(channel, &saved) == 0) {
        InputBuffer* const keys = answers_on_input ? &input : nullptr;
        TakeTypedAhead(replies, keys);
        const std::size_t kept_before = input.unread_size();
        Guard();
        const termios quiet = QuietSettings();
        changed = 1;
        SetSettings(quiet);
        advance = AskAndWait(glyph, size, ask_colours, write_out, replies, keys, window.ws_col);
        if (changed) TakeUnendedLine(replies, keys);
        Restore();
        Unguard();
        if (noted != 0) Raise(noted);
        Echo(input.unread() + kept_before, input.unread_size() - kept_before, write_out);
    }
    if (!answers_on_input) close(channel);
    channel = -1;
    return advance;
}
