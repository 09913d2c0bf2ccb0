#include "system_call.h"

#include <fstream>

namespace {

// The call's number and its first three arguments, as Linux writes them.
struct Call {
    std::string number, first, second, third;
};

Call CallOf(const std::string& pid) {
    std::ifstream file("/proc/" + pid + "/syscall");
    Call call;
    file >> call.number >> call.first >> call.second >> call.third;
    return call;
}

}  // namespace

bool ReadsStandardInput(const std::string& pid) {
    const Call call = CallOf(pid);
    return (call.number == "0" || call.number == "63") && call.first == "0x0";
}

bool PollsWithoutLimit(const std::string& pid, int streams) {
    const Call call = CallOf(pid);
    if (call.second != "0x" + std::to_string(streams)) return false;
    if (call.number == "7") return call.third.rfind("0xffffffff", 0) == 0;  // -1, as int or long
    return (call.number == "271" || call.number == "73") && call.third == "0x0";
}
