#include "posix/settings.h"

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
static_assert(kNotedCount + kFaultCount == TerminalSettings::kGuarded, "every signal guarded has room");

// What the signal handlers need: the terminal, its settings, and the
// signal noted.
struct Handled {
    int channel = -1;
    termios saved{};
    volatile sig_atomic_t quiet = 0;      // the settings are not the saved ones
    volatile sig_atomic_t noted = 0;      // a signal to take, or 0
    volatile sig_atomic_t continued = 0;  // how often the program went on after a stop
};
Handled handled;

int SignalAt(int index) { return index < kNotedCount ? kNotedSignals[index] : kFaultSignals[index - kNotedCount]; }

// A program in the background that changes the terminal's settings is
// stopped (SIGTTOU), unless it blocks that signal.
void SetSettings(const termios& settings) {
    sigset_t ttou;
    sigset_t old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old);
    tcsetattr(handled.channel, TCSANOW, &settings);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

// The settings as they were; the signals stay noted.
void Restore() {
    if (handled.quiet) SetSettings(handled.saved);
    handled.quiet = 0;
}

bool Stops(int signal_number) {
    return signal_number == SIGTSTP || signal_number == SIGTTIN || signal_number == SIGTTOU;
}

// A signal that ends the program outranks one that stops it.
void Note(int signal_number) {
    if (handled.noted == 0 || Stops(handled.noted)) handled.noted = signal_number;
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

void Continued(int /*signal_number*/) { handled.continued = handled.continued + 1; }

void RestoreAndRaise(int signal_number) {
    Restore();
    Raise(signal_number);  // delivered once the handler returns
}

// Echo, line editing and the signal keys off: nothing the terminal sends
// waits in a line for its end, and the keys come as they are typed, to be
// edited by the program (keys-posix.h). Enter is still turned into a line
// end here, as for the keys that the program leaves for the shell. A read
// never waits, so that nothing emptied after a poll can hold it up.
termios QuietSettings() {
    termios settings = handled.saved;
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    return settings;
}

}  // namespace

// Signals that the program's parent ignores stay ignored.
void TerminalSettings::GuardSignals() {
    for (int i = 0; i < kGuarded; ++i) {
        sigaction(SignalAt(i), nullptr, &previous_[i]);
        if (previous_[i].sa_handler != SIG_IGN) Install(SignalAt(i), i < kNotedCount ? Note : RestoreAndRaise);
    }
    sigaction(SIGCONT, nullptr, &previous_continue_);
    Install(SIGCONT, Continued);  // it goes on all the same
    guarding_ = true;
}

bool TerminalSettings::Save(int terminal) {
    handled.channel = terminal;
    return tcgetattr(handled.channel, &handled.saved) == 0;
}

const termios& TerminalSettings::saved() { return handled.saved; }

void TerminalSettings::Quiet() {
    if (!guarding_) GuardSignals();
    handled.quiet = 1;
    SetSettings(QuietSettings());
}

void TerminalSettings::HandOver() {
    termios settings = handled.saved;
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    handled.quiet = 1;
    SetSettings(settings);
}

int TerminalSettings::Noted() { return handled.noted; }

void TerminalSettings::TakeNoted() {
    const int signal_number = handled.noted;
    if (signal_number == 0) return;
    handled.noted = 0;
    Restore();
    Raise(signal_number);
    Install(signal_number, Note);
}

bool TerminalSettings::StopAsABackgroundRead() {
    const sig_atomic_t before = handled.continued;
    (void)raise(SIGTTIN);
    TakeNoted();
    return handled.continued != before;
}

void TerminalSettings::Release() {
    Restore();
    if (!guarding_) return;
    for (int i = 0; i < kGuarded; ++i) sigaction(SignalAt(i), &previous_[i], nullptr);
    sigaction(SIGCONT, &previous_continue_, nullptr);
    guarding_ = false;
    if (handled.noted != 0) Raise(handled.noted);
}
