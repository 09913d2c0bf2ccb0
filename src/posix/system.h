// The POSIX console's shell: each action of the console's core
// (terminal/loop.h) carried out by the system calls it names, one at a
// time, with no decision of its own.
#ifndef CHESSBOARD_POSIX_SYSTEM_H
#define CHESSBOARD_POSIX_SYSTEM_H

#include "posix/gbk-to-terminal.h"
#include "posix/settings.h"
#include "posix/terminal/loop.h"

class PosixSystem {
public:
    static Moment Now();
    Outcome Perform(const Action& action);

    GbkToTerminal converter;
    TerminalSettings settings;
    int channel = -1;  // where the terminal answers, while it is asked

private:
    int Descriptor(Stream stream) const;
    Outcome Wait(const Action& action) const;
    Outcome Read(const Action& action) const;
    Outcome ReadStopped() const;
    void Signal(const Action& action) const;
    void Release();
};

#endif
