// POSIX: standard output is the screen and standard input the keyboard. A
// terminal whose charset is not GBK gets the text in its own charset, and
// `color` becomes escape sequences; files and pipes get the bytes unchanged.
#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "terminal-posix.h"

namespace {

// Large, so that files and pipes get few big writes.
constexpr std::size_t kBufferSize = 64 * 1024;

char pending[kBufferSize];  // output not yet shown
std::size_t pending_size = 0;
char input[kBufferSize];    // input not yet taken
std::size_t input_at = 0, input_size = 0;
bool input_ended = false;

bool terminal_output = false;
bool interactive = false;  // either end is a terminal: show the output before each wait
bool decoding = false;     // the terminal does not speak GBK
GbkToTerminal decoder;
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

void WriteAll(const char* bytes, std::size_t size) {
    while (size > 0 && write_error == 0) {
        errno = 0;
        const ssize_t written = write(STDOUT_FILENO, bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
        } else if (errno != EINTR) {
            write_error = errno != 0 ? errno : EIO;
        }
    }
}

void ShowPending() {
    if (!decoding) {
        WriteAll(pending, pending_size);
    } else {
        static char converted[GbkToTerminal::kMaxOutput];
        for (std::size_t done = 0; done < pending_size; done += GbkToTerminal::kMaxInput) {
            const std::size_t piece = std::min(pending_size - done, GbkToTerminal::kMaxInput);
            WriteAll(converted, decoder.Convert(pending + done, piece, converted));
        }
    }
    pending_size = 0;
}

}  // namespace

void console::Open() {
    terminal_output = isatty(STDOUT_FILENO) != 0;
    interactive = terminal_output || isatty(STDIN_FILENO) != 0;
    if (!terminal_output) return;
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    // Where the C library cannot convert, the bytes go out as they are.
    decoding = !ShowsGbk(codeset) && decoder.Open(codeset);
}

void console::Write(const char* text) {
    for (std::size_t size = std::strlen(text); size > 0;) {
        if (pending_size == kBufferSize) ShowPending();
        const std::size_t piece = std::min(size, kBufferSize - pending_size);
        std::memcpy(pending + pending_size, text, piece);
        pending_size += piece;
        text += piece;
        size -= piece;
    }
}

int console::ReadChar() {
    if (input_at == input_size && !input_ended) {
        if (interactive) ShowPending();
        ssize_t size = 0;
        do {
            errno = 0;
            size = read(STDIN_FILENO, input, kBufferSize);
        } while (size < 0 && errno == EINTR);
        if (size < 0) read_error = errno != 0 ? errno : EIO;
        input_ended = size <= 0;
        input_at = 0;
        input_size = size > 0 ? static_cast<std::size_t>(size) : 0;
    }
    return input_at < input_size ? static_cast<unsigned char>(input[input_at++]) : kEndOfInput;
}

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
    ShowPending();
    return write_error;
}
