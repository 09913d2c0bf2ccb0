// What a process is waiting in, as Linux shows its system call
// (/proc/PID/syscall): tests wait until the program blocks on a stream,
// not for a time. On x86-64, read is call 0, write 1, poll 7 and ppoll
// 271; on arm64, read is 63, write 64 and ppoll 73.
#ifndef CHESSBOARD_TESTS_SYSTEM_CALL_H
#define CHESSBOARD_TESTS_SYSTEM_CALL_H

#include <string>

// Whether process `pid` is blocked in read() on its standard input.
bool ReadsStandardInput(const std::string& pid);

// Whether it waits for its standard output alone: blocked in write() on
// it, or polling it alone, with no time limit, to write (the poll's
// stream read from the process's memory).
bool WaitsForOutputAlone(const std::string& pid);

// Whether it polls `streams` streams (1 or 2) with no time limit.
bool PollsWithoutLimit(const std::string& pid, int streams);

#endif
