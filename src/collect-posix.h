// Reading the terminal while its answers are due: the answers go to the
// reply filter, the keys typed meanwhile to the line of typed keys.
#ifndef CHESSBOARD_COLLECT_POSIX_H
#define CHESSBOARD_COLLECT_POSIX_H

#include <time.h>

#include "keys-posix.h"
#include "replies-posix.h"

// Whether `fd` has input to read now.
bool Readable(int fd);

// Whole lines typed before the question, which the terminal has shown and
// edited already: readable before its line editing is turned off. They go
// to `keys`, an end of input (Ctrl-D) included. Keys typed while a shell
// had line editing off, before it started the program, come as a line
// without its end when it turns editing on again: nobody has shown them,
// and they are edited here.
void TakeTypedLines(int channel, TerminalReplies& replies, TypedKeys& keys);

// The line begun before the question, shown already: readable once line
// editing is off. To `keys`, unless it is null.
void TakeTypedLine(int channel, TerminalReplies& replies, TypedKeys* keys);

// Reads the terminal until no answer is due, it hangs up, `keys` is full,
// or the patience counted from `start` has run out; a little longer while
// bytes are still coming, so that an answer that comes just then is read
// whole. Signals do not end it: they are taken once the answers are in.
// The keys go to `keys`, unless it is null.
void Collect(int channel, TerminalReplies& replies, TypedKeys* keys, const timespec& start);

// What came between the last read and the settings' coming back, which
// some kernels hand over as a line without its end: read at once, before
// anything can take it for the user's end of input.
void TakeLeftOver(int channel, TerminalReplies& replies, TypedKeys* keys);

#endif
