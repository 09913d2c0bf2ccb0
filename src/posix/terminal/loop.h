// The contract between the console's core (session.h), which decides, and
// its shell of system calls, which acts: the one loop that joins them, the
// actions the core hands out, and what the shell reports of each.
//
//     for (;;) {
//         action = session.Next(system.Now());   // what to do, one thing
//         if (action is kDone) break;            // the request is met
//         session.Report(system.Perform(action));
//     }
//
// Run() is that loop, for the program's shell and the tests' alike. Each
// Perform does what its action says and nothing else: a write never reads,
// a read never writes, and none calls back into the loop.
#ifndef CHESSBOARD_POSIX_TERMINAL_LOOP_H
#define CHESSBOARD_POSIX_TERMINAL_LOOP_H

#include <cstddef>

// Times are milliseconds on a clock that never goes back.
using Milliseconds = long;

// The streams an action is about: standard output, standard input, and the
// terminal on standard output where it answers (standard input itself, or
// the controlling terminal opened for it).
enum class Stream { kOutput, kInput, kTerminal };

// What the shell is to do.
struct Action {
    enum class Kind {
        kDone,          // nothing more for this request
        kWrite,         // write `bytes`, `size` of them, to `stream` (at most once)
        kRead,          // read `into`, at most `size` bytes, from `stream`; if
                        // `all_waiting`, as many as the stream holds, at least 1
        kWait,          // wait until `stream` may be read (`input`), standard
                        // output written (`output`), or `timeout` (-1: none)
        kConvert,       // convert `size` GBK bytes at `bytes` into `into`,
                        // stopping before a filled square if `stop_at_square`
        kSetAdvance,    // the board may go out: each full block advances
                        // `advance` columns (-1: as the C library says)
        kSignal,        // send `signal` to the job, the held output let go
                        // on first if `restart_output`
        kTakeNoted,     // take the signal noted, the settings as they were
        kInForeground,  // report whether the program is in the terminal's foreground
        kStopToRead,    // stop as a read in the background would
        kReadStopped,   // read the terminal as the kernel reads it for a
                        // program in its background with nothing to stop it
        kQuiet,         // the terminal's settings quiet: for the question, or again after a stop
        kHandOver,      // the terminal's settings as they were but echo, the
                        // signals still noted: its keys are no longer read
        kRelease,       // the terminal's settings and the signals as they were
    };
    Kind kind = Kind::kDone;
    Stream stream = Stream::kOutput;
    const char* bytes = nullptr;
    char* into = nullptr;
    std::size_t size = 0;
    bool all_waiting = false;
    bool input = false, output = false;
    Milliseconds timeout = -1;
    bool stop_at_square = false;
    int advance = -1;
    int signal = 0;
    bool restart_output = false;
};

// What came of an action.
struct Outcome {
    long result = 0;  // kWrite, kRead, kReadStopped: the bytes, or -1 (`error`)
    int error = 0;    // an errno value
    // kWait: what is ready; an input that has hung up counts as ready.
    bool input_ready = false, output_ready = false, hung_up = false;
    // kConvert: the GBK bytes taken (all, unless it stopped at a square)
    // and the bytes made.
    std::size_t taken = 0, made = 0;
    bool yes = false;  // kInForeground: it is; kStopToRead: the program was stopped
};

// The most GBK bytes one conversion takes, and the room it needs: a
// character is at most kMaxEncoded bytes in any charset, a full block may
// be written twice, and a character cut off by the last piece is added.
constexpr std::size_t kMaxEncoded = 16;
constexpr std::size_t kConvertInput = 1024;
constexpr std::size_t kConvertPending = 1;
constexpr std::size_t kConvertOutput = kMaxEncoded * (kConvertInput + kConvertPending);

// What the shell tells the core before each action: the time, and
// whether a signal has been noted since it was taken.
struct Moment {
    Milliseconds now;
    bool noted;
};

// Performs the core's actions until the request made of it is met. `Shell`
// has `Moment Now()` and `Outcome Perform(const Action&)`; the program's
// is PosixSystem (posix/system.h), the tests' a played one. A template,
// not an interface: the program links no C++ runtime, which a pure
// virtual function would need.
template <typename Core, typename Shell>
void Run(Core& core, Shell& shell) {
    for (Action action = core.Next(shell.Now()); action.kind != Action::Kind::kDone; action = core.Next(shell.Now())) {
        core.Report(shell.Perform(action));
    }
}

#endif
