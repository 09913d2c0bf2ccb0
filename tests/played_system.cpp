/*
 * Plays the operating system for the program under test: each action is answered from memory, with
 * scripted keystrokes and a clock that moves only when a wait or a stop uses up time. Sends queues
 * bytes with their arrival times, and Perform carries out one action, passing reads, waits and
 * conversions to their own methods. Wait moves the clock to the next bytes, which Read then takes
 * out of the same queue. Sends must be called in order of time, because Read stops at the first
 * arrival still to come. Ended and Idle leave Perform as exceptions.
 */
#include "played_system.h"

#include <signal.h>

#include <algorithm>
#include <cstring>

namespace {

bool Stops(int signal) { return signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU; }

}  // namespace

void PlayedSystem::Sends(Milliseconds at, const std::string& bytes) { arrivals_.push_back(Arrival{at, bytes}); }

std::string PlayedSystem::Unread() const {
    std::string unread;
    for (const Arrival& arrival : arrivals_) unread += arrival.bytes;
    return unread;
}

// The bytes that have come by now and are still unread.
std::size_t PlayedSystem::Arrived() const {
    std::size_t count = 0;
    for (const Arrival& arrival : arrivals_) {
        if (arrival.at <= now_) count += arrival.bytes.size();
    }
    return count;
}

Outcome PlayedSystem::Perform(const Action& action) {
    Outcome outcome;
    switch (action.kind) {
        case Action::Kind::kDone: break;
        case Action::Kind::kWrite:
            written.append(action.bytes, action.size);
            outcome.result = static_cast<long>(action.size);
            break;
        case Action::Kind::kRead: return Read(action);
        case Action::Kind::kWait: return Wait(action);
        case Action::Kind::kConvert: return Convert(action);
        case Action::Kind::kSetAdvance: advance = action.advance; break;
        case Action::Kind::kSignal:
            signals.push_back(action.signal);
            // A stop already noted gives way to whatever comes next, but a noted ending signal
            // stays: SIGTSTP then SIGTERM leaves SIGTERM, and so does the reverse order.
            if (noted_ == 0 || Stops(noted_)) noted_ = action.signal;  // an ending signal outranks a stop
            break;
        case Action::Kind::kTakeNoted:
            // Anything but a stop ends the run here, with the clock's time.
            if (!Stops(noted_)) throw Ended{noted_, now_};
            noted_ = 0;
            // Recorded before the clock jumps, so this is when the stop began, not when it ended.
            stopped_at.push_back(now_);
            now_ += stop_;
            break;
        case Action::Kind::kInForeground: outcome.yes = true; break;
        case Action::Kind::kStopToRead: outcome.yes = true; break;
        case Action::Kind::kReadStopped: outcome.result = -1; break;
        case Action::Kind::kQuiet:
        case Action::Kind::kHandOver:
        case Action::Kind::kRelease: break;
    }
    return outcome;
}

// Standard output takes everything; the terminal is ready once bytes have
// come, and the clock moves on to them, or to the wait's end.
Outcome PlayedSystem::Wait(const Action& action) {
    Outcome outcome;
    // Only waits for terminal input alone and with a time limit are recorded, before the clock
    // moves.
    if (action.stream == Stream::kTerminal && action.input && !action.output && action.timeout >= 0) {
        waits.push_back(AnswerWait{now_, action.timeout});
    }
    outcome.output_ready = action.output;
    if (action.input && action.stream == Stream::kTerminal && Arrived() == 0) {
        // Read leaves emptied arrivals in the queue, so they are passed over.
        const auto next = std::find_if(
            arrivals_.begin(), arrivals_.end(), [](const Arrival& arrival) { return !arrival.bytes.empty(); });
        // From 100 with a timeout of 50, bytes due at 150 still come; bytes due at 151 don't, and
        // the clock stops at 150.
        const bool comes = next != arrivals_.end() && (action.timeout < 0 || next->at <= now_ + action.timeout);
        // Nothing could ever end this wait, so it throws rather than hang.
        if (!comes && action.timeout < 0 && !action.output) throw Idle{};
        if (!comes && !action.output) now_ += action.timeout;
        if (comes && !action.output) now_ = std::max(now_, next->at);
    }
    outcome.input_ready = action.input && action.stream == Stream::kTerminal && Arrived() > 0;
    outcome.result = outcome.input_ready || outcome.output_ready ? 1 : 0;
    return outcome;
}

// A byte at a time, or all that has come.
Outcome PlayedSystem::Read(const Action& action) {
    Outcome outcome;
    if (action.stream != Stream::kTerminal) return outcome;  // standard input is the terminal
    std::size_t size = 0;
    const std::size_t most = action.all_waiting ? action.size : 1;
    for (Arrival& arrival : arrivals_) {
        if (arrival.at > now_) break;
        // With room for 4, "ab" and "cde" give "abcd" and leave "e" queued.
        const std::size_t piece = std::min(most - size, arrival.bytes.size());
        std::memcpy(action.into + size, arrival.bytes.data(), piece);
        arrival.bytes.erase(0, piece);
        size += piece;
    }
    outcome.result = static_cast<long>(size);
    return outcome;
}

// ASCII as it is, and the GBK full block as "[]", stopping before it if
// asked to.
Outcome PlayedSystem::Convert(const Action& action) const {
    Outcome outcome;
    while (outcome.taken < action.size) {
        const char* at = action.bytes + outcome.taken;
        // The size is checked first, so a lone last byte is copied as it is.
        const bool filled = action.size - outcome.taken >= 2 && std::memcmp(at, "\xA8\x80", 2) == 0;
        if (filled && action.stop_at_square) break;
        if (filled) {
            std::memcpy(action.into + outcome.made, "[]", 2);
            outcome.made += 2;
            outcome.taken += 2;
        } else {
            action.into[outcome.made++] = *at;
            ++outcome.taken;
        }
    }
    return outcome;
}
