// The terminal's settings while the program runs: echo, line editing and
// the signal keys off, and on every path back as they were. Signals that
// would end or stop the program meanwhile are only noted, so that the
// answers still due can be collected first (none is then left for the
// shell); faults restore the settings at once.
#ifndef CHESSBOARD_POSIX_TERMINAL_SETTINGS_H
#define CHESSBOARD_POSIX_TERMINAL_SETTINGS_H

#include <termios.h>

namespace guard {

// Saves the settings of the terminal `channel`; false if it has none.
bool Save(int terminal);
const termios& Saved();

// Notes the signals and turns echo, line editing and the signal keys off.
// Keys then come as they are typed, Ctrl-C and Ctrl-Z among them; reads
// return at once.
void Quiet();

// The signal noted meanwhile, or 0; an ending signal outranks a stop.
int Noted();

// Takes the noted signal, the settings restored: an ending one ends the
// program here; a stop (Ctrl-Z, SIGTTIN, SIGTTOU) stops it, and it
// returns once the program goes on.
void TakeNoted();

// The signals' own actions back, once the settings are restored; a signal
// noted and not yet taken is taken.
void Release();

}  // namespace guard

#endif
