// The system played for the POSIX console's core (posix/terminal/session.h),
// driven through the same loop as the program's shell: a terminal whose
// bytes come at set times, an output that takes all it is given, and a
// clock that moves only while the program waits (or as the test says).
// The signals the program sends are noted as its handlers would note them.
// A program that would wait for ever, or be ended by a signal, stops the
// run (Idle, Ended), so that a test sees where it stood.
#ifndef CHESSBOARD_TESTS_PLAYED_SYSTEM_H
#define CHESSBOARD_TESTS_PLAYED_SYSTEM_H

#include <cstddef>
#include <string>
#include <vector>

#include "posix/terminal/loop.h"

class PlayedSystem {
public:
    struct Idle {};  // waits with nothing more to come
    struct Ended {   // by `signal`, at `at`
        int signal;
        Milliseconds at;
    };

    // The terminal sends `bytes` at `at` milliseconds.
    void Sends(Milliseconds at, const std::string& bytes);
    // A stop lasts `stop` milliseconds, until the shell's `fg`.
    void StopsFor(Milliseconds stop) { stop_ = stop; }
    // Time passes while the program is busy elsewhere.
    void At(Milliseconds at) { now_ = at > now_ ? at : now_; }
    Milliseconds now() const { return now_; }
    // What the terminal sent that the program has not read, as the shell
    // would get it.
    std::string Unread() const;

    Moment Now() { return Moment{now_, noted_ != 0}; }
    Outcome Perform(const Action& action);

    // What the program did: what it wrote (a filled square as "[]"), the
    // signals its keys sent, when it stopped, the advance it set (-3
    // where none), and the answers' waits, when each began and how long.
    std::string written;
    std::vector<int> signals;
    std::vector<Milliseconds> stopped_at;
    int advance = -3;
    struct AnswerWait {
        Milliseconds at, timeout;
    };
    std::vector<AnswerWait> waits;

private:
    struct Arrival {
        Milliseconds at;
        std::string bytes;
    };
    std::size_t Arrived() const;
    Outcome Wait(const Action& action);
    Outcome Read(const Action& action);
    Outcome Convert(const Action& action) const;

    std::vector<Arrival> arrivals_;  // in time order; those read are emptied
    Milliseconds now_ = 0;
    Milliseconds stop_ = 0;
    int noted_ = 0;
};

#endif
