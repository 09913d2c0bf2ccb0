// POSIX: a terminal stands in for the Windows console. Where it does not
// speak GBK, standard output becomes a stream that decodes the program's
// bytes on their way to it; `color` becomes escape sequences. Files and pipes
// get the program's bytes unchanged.
#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform.h"
#include "terminal-posix.h"

namespace {

// A C or POSIX locale counts as UTF-8: its terminal is all but certainly one.
bool ShowsGbk(const char* codeset) {
    return strcasecmp(codeset, "GBK") == 0 || strcasecmp(codeset, "GB18030") == 0 ||
           strcasecmp(codeset, "CP936") == 0;
}

bool WriteAll(int fd, const char* text, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t written = write(fd, text + done, size - done);
        if (written < 0 && errno != EINTR) return false;
        if (written > 0) done += static_cast<std::size_t>(written);
    }
    return true;
}

ssize_t WriteDecoded(void* decoder, const char* bytes, std::size_t size) {
    char utf8[GbkToUtf8::kMaxOutput];
    for (std::size_t done = 0; done < size; done += GbkToUtf8::kMaxInput) {
        const std::size_t piece = std::min(size - done, GbkToUtf8::kMaxInput);
        const std::size_t length = static_cast<GbkToUtf8*>(decoder)->Convert(bytes + done, piece, utf8);
        if (!WriteAll(STDOUT_FILENO, utf8, length)) return -1;
    }
    return static_cast<ssize_t>(size);
}

// Standard output from now on: every write is decoded and reaches the
// terminal before the call returns, so nothing waits in a buffer.
void DecodeStandardOutput() {
    static GbkToUtf8 decoder;
    // The console shows the full block two columns wide; so must the terminal.
    if (!decoder.Open(wcwidth(L'\u2588') != 2)) return;
    FILE* decoded = fopencookie(&decoder, "w", cookie_io_functions_t{nullptr, WriteDecoded, nullptr, nullptr});
    if (decoded == nullptr) return;
    std::setvbuf(decoded, nullptr, _IONBF, 0);
    stdout = decoded;
}

}  // namespace

void platform::OpenConsole() {
    if (!isatty(STDOUT_FILENO)) return;
    // Like the console, the terminal shows every byte as soon as it is
    // written: the menu is on the screen before the program waits.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setlocale(LC_CTYPE, "");
    if (!ShowsGbk(nl_langinfo(CODESET))) DecodeStandardOutput();
}

int platform::RunCommand(const char* command_line) {
    char sequences[kColourSequencesSize];
    const char* term = std::getenv("TERM");
    const bool dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
    if (!isatty(STDOUT_FILENO) || dumb || !ColourSequences(command_line, sequences)) return 1;
    std::fputs(sequences, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
