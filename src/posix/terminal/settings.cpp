#include "posix/terminal/settings.h"

#include <signal.h>

#include <cstring>

namespace {

// Signals whose default action ends or stops the program: while the
// terminal is quiet, they are noted, and taken once it is as it was.
const int kNotedSignals[] = {SIGHUP,
                             SIGINT,
                             SIGQUIT,
                             SIGUSR1,
                             SIGUSR2,
                             SIGPIPE,
                             SIGALRM,
                             SIGTERM,
                             SIGXCPU,
                             SIGXFSZ,
                             SIGVTALRM,
                             SIGPROF,
                             SIGSYS,
                             SIGTSTP,
                             SIGTTIN,
                             SIGTTOU};
// Faults cannot wait: the settings come back at once.
const int kFaultSignals[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV};
constexpr int kNotedCount = sizeof kNotedSignals / sizeof kNotedSignals[0];
constexpr int kFaultCount = sizeof kFaultSignals / sizeof kFaultSignals[0];

// The terminal and its settings, for the signal handlers too.
struct Guarded {
    int channel = -1;
    termios saved;
    volatile sig_atomic_t quiet = 0;  // the settings are not the saved ones
    volatile sig_atomic_t noted = 0;  // a signal to take, or 0
    struct sigaction previous[kNotedCount + kFaultCount];
    bool guarding = false;  // the signals' own actions are in `previous`
};
Guarded state;

int SignalAt(int index) { return index < kNotedCount ? kNotedSignals[index] : kFaultSignals[index - kNotedCount]; }

// A program in the background that changes the terminal's settings is
// stopped (SIGTTOU), unless it blocks that signal.
void SetSettings(const termios& settings) {
    sigset_t ttou;
    sigset_t old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old);
    tcsetattr(state.channel, TCSANOW, &settings);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

// The settings as they were; the signals stay noted.
void Restore() {
    if (state.quiet) SetSettings(state.saved);
    state.quiet = 0;
}

bool Stops(int signal_number) {
    return signal_number == SIGTSTP || signal_number == SIGTTIN || signal_number == SIGTTOU;
}

// A signal that ends the program outranks one that stops it.
void Note(int signal_number) {
    if (state.noted == 0 || Stops(state.noted)) state.noted = signal_number;
}

void Install(int signal_number, void (*handler)(int)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    (void)sigaction(signal_number, &action, nullptr);  // fails only for a signal that cannot be caught
}

// The signal's own action, now that the terminal is as it was.
void Raise(int signal_number) {
    Install(signal_number, SIG_DFL);
    (void)raise(signal_number);  // fails only for a signal number that does not exist
}

void RestoreAndRaise(int signal_number) {
    Restore();
    Raise(signal_number);  // delivered once the handler returns
}

// Signals that the program's parent ignores stay ignored.
void GuardSignals() {
    for (int i = 0; i < kNotedCount + kFaultCount; ++i) {
        sigaction(SignalAt(i), nullptr, &state.previous[i]);
        if (state.previous[i].sa_handler != SIG_IGN) Install(SignalAt(i), i < kNotedCount ? Note : RestoreAndRaise);
    }
    state.guarding = true;
}

// Echo, line editing and the signal keys off: nothing the terminal sends
// waits in a line for its end, and the keys come as they are typed, to be
// edited by the program (keys-posix.h). Enter is still turned into a line
// end here, as for the keys that the program leaves for the shell. A read
// never waits, so that nothing emptied after a poll can hold it up.
termios QuietSettings() {
    termios settings = state.saved;
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    return settings;
}

}  // namespace

bool guard::Save(int terminal) {
    state.channel = terminal;
    return tcgetattr(state.channel, &state.saved) == 0;
}

const termios& guard::Saved() { return state.saved; }

void guard::Quiet() {
    if (!state.guarding) GuardSignals();
    state.quiet = 1;
    SetSettings(QuietSettings());
}

int guard::Noted() { return state.noted; }

void guard::TakeNoted() {
    const int signal_number = state.noted;
    if (signal_number == 0) return;
    state.noted = 0;
    Restore();
    Raise(signal_number);
    Install(signal_number, Note);
}

void guard::Release() {
    Restore();
    if (!state.guarding) return;
    for (int i = 0; i < kNotedCount + kFaultCount; ++i) sigaction(SignalAt(i), &state.previous[i], nullptr);
    state.guarding = false;
    if (state.noted != 0) Raise(state.noted);
}
