// POSIX: standard output is the screen and standard input the keyboard. A
// terminal whose charset is not GBK gets the text in its own charset, and
// `color` becomes escape sequences; files and pipes get the bytes unchanged.
#include <langinfo.h>
#include <poll.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "buffers.h"
#include "console.h"
#include "terminal-posix.h"

namespace {

OutputBuffer output;
InputBuffer input;
bool terminal_output = false;
bool interactive = false;  // either end is a terminal: show the output before each wait
bool converting = false;   // the terminal does not speak GBK
GbkToTerminal converter;
int read_error = 0, write_error = 0;

bool ShowsGbk(const char* codeset) {
    return strcasecmp(codeset, "GBK") == 0 || strcasecmp(codeset, "GB18030") == 0 ||
           strcasecmp(codeset, "CP936") == 0;
}

// The common convention of terminals that take 24-bit colours.
bool HasTrueColour() {
    const char* colorterm = std::getenv("COLORTERM");
    return colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
}

// A stream that its parent left non-blocking (as event loops do) is not
// ready yet: wait for it rather than change a mode that others share.
bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

void AwaitReady(int fd, short events) {
    pollfd stream{fd, events, 0};
    while (poll(&stream, 1, -1) < 0 && errno == EINTR) {
    }
}

// After a failed write, the rest of the output is dropped.
void WriteAll(const char* bytes, std::size_t size) {
    while (size > 0 && write_error == 0) {
        errno = 0;
        const ssize_t written = write(STDOUT_FILENO, bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
        } else if (WouldBlock(errno)) {
            AwaitReady(STDOUT_FILENO, POLLOUT);
        } else if (errno != EINTR) {
            write_error = errno != 0 ? errno : EIO;
        }
    }
}

void Show(const char* bytes, std::size_t size) {
    if (!converting) return WriteAll(bytes, size);
    static char converted[GbkToTerminal::kMaxOutput];
    for (std::size_t done = 0; done < size; done += GbkToTerminal::kMaxInput) {
        const std::size_t piece = size - done < GbkToTerminal::kMaxInput ? size - done : GbkToTerminal::kMaxInput;
        WriteAll(converted, converter.Convert(bytes + done, piece, converted));
    }
}

// Once output has failed, nothing more can be shown, so there is nothing
// left to read for: the input counts as ended.
long Read(char* buffer, std::size_t size) {
    if (interactive) output.Drain(Show);
    if (write_error != 0) return 0;
    for (;;) {
        errno = 0;
        const ssize_t got = read(STDIN_FILENO, buffer, size);
        if (got >= 0) return got;
        if (WouldBlock(errno)) {
            AwaitReady(STDIN_FILENO, POLLIN);
        } else if (errno != EINTR) {
            read_error = errno != 0 ? errno : EIO;
            return got;
        }
    }
}

}  // namespace

void console::Open() {
    terminal_output = isatty(STDOUT_FILENO) != 0;
    interactive = terminal_output || isatty(STDIN_FILENO) != 0;
    if (!terminal_output) return;
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    // Where the C library cannot convert, the bytes go out as they are.
    converting = !ShowsGbk(codeset) && converter.Open(codeset);
}

void console::Write(const char* text) { output.Append(text, Show); }

int console::ReadChar() { return write_error != 0 ? kEndOfInput : input.Next(Read); }

int console::ReadError() { return read_error; }

// No shell is needed: the only command, `color`, becomes escape sequences,
// which follow the pending text in order.
int console::RunCommand(const char* command_line) {
    const char* term = std::getenv("TERM");
    const bool dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
    char sequences[kColourSequencesSize];
    if (!terminal_output || dumb || !ColourSequences(command_line, HasTrueColour(), sequences)) return 1;
    Write(sequences);
    return 0;
}

int console::Close() {
    output.Drain(Show);
    return write_error;
}
