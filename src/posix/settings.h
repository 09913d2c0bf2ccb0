// The terminal's settings while the program runs: echo, line editing and
// the signal keys off, and on every path back as they were. Signals that
// would end or stop the program meanwhile are only noted, so that the
// answers still due can be collected first (none is then left for the
// shell); faults restore the settings at once. What the signal handlers
// reach (the terminal, its settings, the signal noted) is at file scope,
// and the static members read it; the signals' own actions are kept in
// the object.
#ifndef CHESSBOARD_POSIX_SETTINGS_H
#define CHESSBOARD_POSIX_SETTINGS_H

#include <signal.h>
#include <termios.h>

class TerminalSettings {
public:
    static constexpr int kGuarded = 22;  // the signals noted, and the faults

    // Saves the settings of the terminal `channel`; false if it has none.
    static bool Save(int terminal);
    static const termios& saved();

    // Notes the signals and turns echo, line editing and the signal keys
    // off. Keys then come as they are typed, Ctrl-C and Ctrl-Z among them;
    // reads return at once.
    void Quiet();

    // The settings as they were, but echo off; the signals stay noted. The
    // terminal edits the keys typed from now on and sends their signals,
    // for the program's next reader, and shows them once echo is back.
    static void HandOver();

    // The signal noted meanwhile, or 0; an ending signal outranks a stop.
    static int Noted();

    // Takes the noted signal, the settings restored: an ending one ends
    // the program here; a stop (Ctrl-Z, SIGTTIN, SIGTTOU) stops it, and it
    // returns once the program goes on.
    static void TakeNoted();

    // Stops the program as a read in the background would (SIGTTIN), the
    // settings restored, and returns once it goes on; false where nothing
    // stopped it (SIGTTIN ignored, or the process group orphaned), where
    // the kernel would fail the read instead.
    static bool StopAsABackgroundRead();

    // The signals' own actions back, once the settings are restored; a
    // signal noted and not yet taken is taken.
    void Release();

private:
    void GuardSignals();

    struct sigaction previous_[kGuarded] = {};  // the signals' own actions, while guarding
    struct sigaction previous_continue_ = {};   // SIGCONT's, whose going on is counted meanwhile
    bool guarding_ = false;
};

#endif
