/*
 * Takes a single snapshot of a process's current system call from /proc and compares its fields as
 * text, so an answer holds for that moment only and a caller that waits must ask again.
 */
#include "system_call.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {

// The call's number and its first three arguments, as Linux writes them.
struct Call {
    std::string number, first, second, third;
};

Call CallOf(const std::string& pid) {
    std::ifstream file("/proc/" + pid + "/syscall");
    Call call;
    // A process on the CPU gives just the word "running", and one that is gone gives nothing: the
    // fields left empty match no call, so the answer is false.
    file >> call.number >> call.first >> call.second >> call.third;
    return call;
}

// Whether `call` polls `streams` streams with no time limit.
bool PollsForEver(const Call& call, int streams) {
    // The count is written in decimal but compared with hexadecimal, which agree only up to 9.
    if (call.second != "0x" + std::to_string(streams)) return false;
    if (call.number == "7") return call.third.rfind("0xffffffff", 0) == 0;  // -1, as int or long
    // The third argument of ppoll is a pointer to the time limit, and null means none.
    return (call.number == "271" || call.number == "73") && call.third == "0x0";
}

}  // namespace

bool ReadsStandardInput(const std::string& pid) {
    const Call call = CallOf(pid);
    return (call.number == "0" || call.number == "63") && call.first == "0x0";
}

bool WaitsForOutputAlone(const std::string& pid) {
    const Call call = CallOf(pid);
    if ((call.number == "1" || call.number == "64") && call.first == "0x1") return true;
    if (!PollsForEver(call, 1)) return false;
    pollfd stream{};
    const int memory = open(("/proc/" + pid + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (memory < 0) return false;
    // The first argument of poll is an address in the other process, which serves as the offset
    // into its mem file.
    const auto at = static_cast<off_t>(std::strtoull(call.first.c_str(), nullptr, 16));
    const bool read_it = pread(memory, &stream, sizeof stream, at) == static_cast<ssize_t>(sizeof stream);
    close(memory);
    return read_it && stream.fd == 1 && stream.events == POLLOUT;
}

bool PollsWithoutLimit(const std::string& pid, int streams) { return PollsForEver(CallOf(pid), streams); }
