// Reading the terminal while its answers are due: the answers go to the
// reply filter, the keys typed meanwhile are kept.
#ifndef CHESSBOARD_POSIX_TERMINAL_COLLECT_H
#define CHESSBOARD_POSIX_TERMINAL_COLLECT_H

#include <sys/types.h>
#include <time.h>

#include <cstddef>

#include "posix/terminal/replies.h"

// The terminal while answers are due: where it answers, what takes the
// answers out of what it sends, and when the patience began.
struct Conversation {
    int channel;
    TerminalReplies& replies;
    timespec start;
};

// Keys read and not yet taken: at most `room` of them are kept.
struct KeptKeys {
    char* bytes;
    std::size_t room, size;
};

// Whether `fd` has input to read now.
bool Readable(int fd);

// One read of at most `most` bytes (up to 4096), through the reply filter:
// the keys it completes are added to `keys`, those beyond its room
// dropped. What read() returned.
ssize_t ReadKeys(Conversation& terminal, std::size_t most, KeptKeys& keys);

// Reads the terminal a byte at a time until no answer is due, it hangs up,
// or the patience (counted from the question) has run out and nothing more
// has come; a little longer while bytes are still coming, so that an
// answer that comes just then is read whole, unless every question has had
// its last answer. The keys typed meanwhile are
// kept. Signals do not end it. `answered()` is called after each read,
// and may ask again. Returns how many bytes it read.
std::size_t Collect(Conversation& terminal, KeptKeys& keys, void (*answered)());

#endif
