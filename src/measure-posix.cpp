#include "measure-posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const int kPatienceMs = 1000;  // for a terminal that never answers
const int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr int kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

// The terminal being asked and its settings, for the signal handler too.
int asked = -1;
termios settings;
struct sigaction previous[kEndingSignalCount];

// A signal that ends the program must not leave the terminal without echo.
void RestoreAndEnd(int signal_number) {
    tcsetattr(asked, TCSANOW, &settings);
    struct sigaction default_action;
    std::memset(&default_action, 0, sizeof default_action);
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal_number, &default_action, nullptr);
    raise(signal_number);  // delivered once the handler returns
}

// Signals that the program's parent ignores stay ignored.
void GuardSettings() {
    struct sigaction guard;
    std::memset(&guard, 0, sizeof guard);
    guard.sa_handler = RestoreAndEnd;
    sigemptyset(&guard.sa_mask);
    for (int i = 0; i < kEndingSignalCount; ++i) {
        sigaction(kEndingSignals[i], nullptr, &previous[i]);
        if (previous[i].sa_handler != SIG_IGN) sigaction(kEndingSignals[i], &guard, nullptr);
    }
}

void UnguardSettings() {
    for (int i = 0; i < kEndingSignalCount; ++i) sigaction(kEndingSignals[i], &previous[i], nullptr);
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
    int channel = is_input ? STDIN_FILENO : controlling ? open("/dev/tty", O_RDWR | O_NOCTTY) : -1;
    if (channel >= 0 && tcgetpgrp(channel) != getpgrp()) {
        if (!is_input) close(channel);
        channel = -1;
    }
    return channel;
}

long MillisecondsSince(const timespec& start) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// Reads until both reports have come, or the patience has run out.
void ReadReplies(TerminalReplies& replies) {
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (long left = kPatienceMs; replies.reports() < TerminalReplies::kMaxReports && left > 0;
         left = kPatienceMs - MillisecondsSince(start)) {
        pollfd answer{asked, POLLIN, 0};
        const int ready = poll(&answer, 1, static_cast<int>(left));
        if (ready == 0 || (ready < 0 && errno != EINTR)) break;
        char bytes[256];
        const ssize_t got = ready > 0 ? read(asked, bytes, sizeof bytes) : -1;
        if (got > 0) {
            replies.Add(bytes, static_cast<std::size_t>(got));
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            break;
        }
    }
    replies.Finish();
}

// The probe: save the cursor, ask, the glyph, ask, then two spaces over
// the glyph and the cursor back where it was.
int Ask(const char* glyph, std::size_t size, TerminalReplies& replies, WriteOut write_out) {
    char probe[32];
    std::size_t length = 0;
    const auto append = [&](const char* bytes, std::size_t count) {
        std::memcpy(probe + length, bytes, count);
        length += count;
    };
    if (size > GbkToTerminal::kMaxEncoded) return -1;
    append("\0337\033[6n", 6);
    append(glyph, size);
    append("\033[6n\0338  \0338", 10);
    if (!write_out(probe, length)) return -1;
    ReadReplies(replies);
    if (replies.reports() < 2) return -1;
    const CursorPosition& before = replies.report(0);
    const CursorPosition& after = replies.report(1);
    const int advance = after.column - before.column;
    return after.row == before.row && advance >= 0 && advance <= 2 ? advance : -1;
}

}  // namespace

int MeasureAdvance(const char* glyph, std::size_t size, WriteOut write_out, TerminalReplies& replies,
                   bool& keys_are_input) {
    replies.Clear();
    keys_are_input = false;
    asked = AnswerChannel(keys_are_input);
    if (asked < 0) return -1;
    int advance = -1;
    if (tcgetattr(asked, &settings) == 0) {
        GuardSettings();
        termios quiet = settings;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        quiet.c_cc[VMIN] = 1;
        quiet.c_cc[VTIME] = 0;
        if (tcsetattr(asked, TCSANOW, &quiet) == 0) {
            advance = Ask(glyph, size, replies, write_out);
            tcsetattr(asked, TCSANOW, &settings);
        }
        UnguardSettings();
    }
    if (!keys_are_input) close(asked);
    asked = -1;
    return advance;
}
