#include "posix/system.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "posix/channel.h"

namespace {

// What a call returned, and errno if it failed.
Outcome Returned(long result) {
    Outcome outcome;
    outcome.result = result;
    outcome.error = result < 0 ? errno : 0;
    return outcome;
}

}  // namespace

Moment PosixSystem::Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Moment{static_cast<Milliseconds>(now.tv_sec) * 1000 + now.tv_nsec / 1000000, TerminalSettings::Noted() != 0};
}

int PosixSystem::Descriptor(Stream stream) const {
    switch (stream) {
        case Stream::kOutput: return STDOUT_FILENO;
        case Stream::kInput: return STDIN_FILENO;
        case Stream::kTerminal: return channel;
    }
    return -1;
}

Outcome PosixSystem::Perform(const Action& action) {
    Outcome outcome;
    switch (action.kind) {
        case Action::Kind::kDone: break;
        case Action::Kind::kWrite:
            errno = 0;
            return Returned(write(Descriptor(action.stream), action.bytes, action.size));
        case Action::Kind::kRead: return Read(action);
        case Action::Kind::kWait: return Wait(action);
        case Action::Kind::kConvert: {
            const GbkToTerminal::Converted converted =
                converter.Convert(action.bytes, action.size, action.into, action.stop_at_square);
            outcome.taken = converted.taken;
            outcome.made = converted.length;
            break;
        }
        case Action::Kind::kSetAdvance: converter.SetBlockAdvance(action.advance); break;
        case Action::Kind::kSignal: Signal(action); break;
        case Action::Kind::kTakeNoted: TerminalSettings::TakeNoted(); break;
        case Action::Kind::kInForeground: outcome.yes = InForeground(channel); break;
        case Action::Kind::kStopToRead: outcome.yes = TerminalSettings::StopAsABackgroundRead(); break;
        case Action::Kind::kReadStopped: return ReadStopped();
        case Action::Kind::kQuiet: settings.Quiet(); break;
        case Action::Kind::kHandOver: TerminalSettings::HandOver(); break;
        case Action::Kind::kRelease: Release(); break;
    }
    return outcome;
}

// One poll: standard output for writing, the stream for reading, or both.
Outcome PosixSystem::Wait(const Action& action) const {
    pollfd streams[2] = {{STDOUT_FILENO, POLLOUT, 0}, {Descriptor(action.stream), POLLIN, 0}};
    pollfd* first = action.output ? streams : streams + 1;
    const nfds_t count = (action.output ? 1 : 0) + (action.input ? 1 : 0);
    Outcome outcome = Returned(poll(first, count, static_cast<int>(action.timeout)));
    if (outcome.result <= 0) return outcome;
    outcome.output_ready = action.output && (streams[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0;
    outcome.input_ready = action.input && (streams[1].revents & POLLIN) != 0;
    outcome.hung_up = action.input && (streams[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    return outcome;
}

Outcome PosixSystem::Read(const Action& action) const {
    const int fd = Descriptor(action.stream);
    const std::size_t size = action.all_waiting ? std::clamp<std::size_t>(Waiting(fd), 1, action.size) : action.size;
    errno = 0;
    return Returned(read(fd, action.into, size));
}

// As the kernel's read for a program in the background of its terminal
// with nothing to stop it: it fails (EIO), or, where the terminal has hung
// up, ends.
Outcome PosixSystem::ReadStopped() const {
    char byte = 0;
    Outcome outcome = Returned(read(channel, &byte, 1));
    if (outcome.result > 0) {
        outcome.result = -1;
        outcome.error = EIO;  // the kernel hands no key to such a read
    }
    return outcome;
}

void PosixSystem::Signal(const Action& action) const {
    if (action.restart_output) {
        (void)tcflow(channel, TCOOFF);
        (void)tcflow(channel, TCOON);
    }
    (void)kill(0, action.signal);
}

// The settings and the signals as they were; the controlling terminal,
// opened for the answers, closed.
void PosixSystem::Release() {
    settings.Release();
    if (channel != STDIN_FILENO) close(channel);
    channel = -1;
}
