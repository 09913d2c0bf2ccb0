// Reading the terminal while its answers are due: the answers go to the
// reply filter, the keys typed meanwhile to the line of typed keys.
#ifndef CHESSBOARD_COLLECT_POSIX_H
#define CHESSBOARD_COLLECT_POSIX_H

#include <time.h>

#include "keys-posix.h"
#include "replies-posix.h"

// The terminal while answers are due: where it answers, what takes the
// answers out of what it sends, where the keys typed meanwhile go (null:
// they are dropped), and when the patience began.
struct Conversation {
    int channel;
    TerminalReplies& replies;
    TypedKeys* keys;
    timespec start;
};

// Whether `fd` has input to read now.
bool Readable(int fd);

// Whole lines typed before the question, which the terminal has shown and
// edited already: readable before its line editing is turned off. They go
// to the keys, an end of input (Ctrl-D) included. Keys typed while a shell
// had line editing off, before it started the program, come as a line
// without its end when it turns editing on again: nobody has shown them,
// and they are edited here.
void TakeTypedLines(Conversation& terminal);

// The line begun before the question, shown already: readable once line
// editing is off.
void TakeTypedLine(Conversation& terminal);

// Reads the terminal until no answer is due, it hangs up, the keys are
// full, or the patience has run out; a little longer while bytes are still
// coming, so that an answer that comes just then is read whole. Signals do
// not end it: they are taken once the answers are in.
void Collect(Conversation& terminal);

// What came between the last read and the settings' coming back, which
// some kernels hand over as a line without its end: read at once, before
// anything can take it for the user's end of input.
void TakeLeftOver(Conversation& terminal);

#endif
