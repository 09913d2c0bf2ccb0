// Starts the program under test as a user would, with a given standard
// input, and collects what it writes and its exit status.
#ifndef CHESSBOARD_TESTS_RUN_PROGRAM_H
#define CHESSBOARD_TESTS_RUN_PROGRAM_H

#include <chrono>
#include <string>
#include <vector>

struct Streams {
    std::string input = "";        // the bytes on standard input...
    std::string stdin_path = "";   // ...unless this file is given instead
    std::string stdout_path = "";  // where standard output goes; empty: collected
    bool close_stdin = false;      // start with no standard input at all
    bool close_stdout = false;     // start with no standard output at all

    Streams& From(std::string path) { return stdin_path = std::move(path), *this; }
    Streams& To(std::string path) { return stdout_path = std::move(path), *this; }
    Streams& WithoutInput() { return close_stdin = true, *this; }
    Streams& WithoutOutput() { return close_stdout = true, *this; }
};

struct Outcome {
    std::string out;  // standard output, byte for byte
    std::string err;  // standard error
    int status = -1;  // exit status; -1 when the program did not exit in time
};

// A program that has not ended this long after it started is killed.
constexpr std::chrono::seconds kPatience{20};

Outcome RunProgram(const Streams& streams, const std::vector<std::string>& arguments = {});
inline Outcome RunProgram(const std::string& input) { return RunProgram(Streams{input, "", "", false, false}); }

// Both standard streams are pipes that the parent left non-blocking, as an
// event loop hands them over. `input` is written only after `input_delay`,
// and the output is read slowly, a small piece at a time, so that the pipe
// fills up.
Outcome RunWithNonBlockingPipes(const std::string& input, std::chrono::milliseconds input_delay);

// True when the program under test is a Windows build, whose text-mode
// streams write each line end as CR LF.
bool WindowsTextMode();

#endif
