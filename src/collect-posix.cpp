#include "collect-posix.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

const long kPatienceMs = 1000;  // for a terminal that never answers, in all
const long kGraceMs = 50;       // after the last byte, while bytes still come
const long kMostGraceMs = 250;  // past the patience, at most
const std::size_t kChunk = 4096;

long MillisecondsSince(const timespec& start) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// At most this many bytes at a time, so that the keys always have room.
std::size_t MostKeys(const Conversation& terminal) {
    return terminal.keys != nullptr ? std::min(terminal.keys->room(), kChunk) : kChunk;
}

// One read from the terminal, of at most `most` bytes: the answers are
// taken out and the keys handed to `take`. What read() returned.
template <typename Take>
ssize_t ReadAndFilter(Conversation& terminal, std::size_t most, Take take) {
    char keys[TerminalReplies::kMaxHeld + kChunk];
    char* const read_into = keys + TerminalReplies::kMaxHeld;
    const ssize_t got = read(terminal.channel, read_into, std::min(most, kChunk));
    if (got > 0) take(keys, terminal.replies.Filter(read_into, static_cast<std::size_t>(got), keys));
    return got;
}

ssize_t ReadKeys(Conversation& terminal) {
    return ReadAndFilter(terminal, MostKeys(terminal), [&terminal](const char* bytes, std::size_t size) {
        if (terminal.keys != nullptr) terminal.keys->Take(bytes, size);
    });
}

// A read of nothing after a poll said there was something: the terminal
// has hung up, unless a flush emptied it meanwhile.
bool HungUp(ssize_t got, const pollfd& polled) {
    if (got == 0) return (polled.revents & POLLHUP) != 0;
    return got < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK;
}

}  // namespace

bool Readable(int fd) {
    pollfd stream{fd, POLLIN, 0};
    return poll(&stream, 1, 0) > 0 && (stream.revents & POLLIN) != 0;
}

void TakeTypedLines(Conversation& terminal) {
    TypedKeys& keys = *terminal.keys;
    while (Readable(terminal.channel) && !keys.full()) {
        const ssize_t got = ReadAndFilter(terminal, keys.room(), [&keys](const char* bytes, std::size_t size) {
            std::size_t lines = size;
            while (lines > 0 && bytes[lines - 1] != '\n') --lines;
            keys.TakeShown(bytes, lines);
            keys.Take(bytes + lines, size - lines);
        });
        if (got == 0) keys.End();
        if (got <= 0) return;
    }
}

void TakeTypedLine(Conversation& terminal) {
    if (!Readable(terminal.channel)) return;
    ReadAndFilter(terminal, MostKeys(terminal), [&terminal](const char* bytes, std::size_t size) {
        if (terminal.keys != nullptr) terminal.keys->TakeShown(bytes, size);
    });
}

void Collect(Conversation& terminal) {
    long last_byte = -kGraceMs;
    while (terminal.replies.due() > 0 && (terminal.keys == nullptr || !terminal.keys->full())) {
        const long until = std::min(std::max(kPatienceMs, last_byte + kGraceMs), kPatienceMs + kMostGraceMs);
        const long left = until - MillisecondsSince(terminal.start);
        if (left <= 0) return;
        pollfd answer{terminal.channel, POLLIN, 0};
        const int ready = poll(&answer, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;  // a signal, taken once the answers are in
        if (ready <= 0 || HungUp(ReadKeys(terminal), answer)) return;
        last_byte = MillisecondsSince(terminal.start);
    }
}

void TakeLeftOver(Conversation& terminal) {
    if (Readable(terminal.channel)) ReadKeys(terminal);
}
