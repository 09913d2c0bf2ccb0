// Where the terminal on standard output answers, found once at the start:
// system calls, with no decision kept.
#ifndef CHESSBOARD_POSIX_CHANNEL_H
#define CHESSBOARD_POSIX_CHANNEL_H

#include <cstddef>

// Standard input if it is that terminal (`is_input` then true), otherwise
// the controlling terminal if that is the one and no other program may
// read it, opened above the standard streams; -1 if neither is, and in the
// background, where changing the terminal's settings would stop the
// program.
int AnswerChannel(bool& is_input);

// Whether the program's process group is the terminal's foreground.
bool InForeground(int terminal);

// The bytes the terminal holds for reading, unread.
std::size_t Waiting(int terminal);

#endif
