#include "posix/terminal/collect.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

ssize_t ReadKeys(Conversation& terminal, std::size_t most, KeptKeys& keys) {
    char filtered[TerminalReplies::kMaxHeld + kChunk];
    char* const read_into = filtered + TerminalReplies::kMaxHeld;
    const ssize_t got = read(terminal.channel, read_into, std::min(most, kChunk));
    if (got <= 0) return got;
    const std::size_t size = terminal.replies.Filter(read_into, static_cast<std::size_t>(got), filtered);
    const std::size_t kept = std::min(size, keys.room - keys.size);
    std::memcpy(keys.bytes + keys.size, filtered, kept);
    keys.size += kept;
    return got;
}

std::size_t Collect(Conversation& terminal, KeptKeys& keys, void (*answered)()) {
    long last_byte = -kGraceMs;
    std::size_t read_in_all = 0;
    while (terminal.replies.due() > 0) {
        // Past the patience, the rest of the answers is read only while it may still come.
        if (terminal.replies.Ended() && MillisecondsSince(terminal.start) >= kPatienceMs) break;
        const long until = std::min(std::max(kPatienceMs, last_byte + kGraceMs), kPatienceMs + kMostGraceMs);
        // Past the patience, what has come already is still read: answers
        // behind a long paste, say.
        const long left = std::max(until - MillisecondsSince(terminal.start), 0L);
        pollfd answer{terminal.channel, POLLIN, 0};
        const int ready = poll(&answer, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;  // a signal, taken once the answers are in
        if (ready <= 0) break;
        const ssize_t got = ReadKeys(terminal, 1, keys);
        if (got > 0) ++read_in_all;
        if (HungUp(got, answer)) break;
        last_byte = MillisecondsSince(terminal.start);
        answered();
    }
    return read_in_all;
}
