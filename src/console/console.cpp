// The console's calls that are the same on every platform.
#include "console/console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/common.h"

int PrintToStream(const char* text, std::FILE* stream) {
    errno = 0;
    (void)std::fputs(text, stream);  // ferror tells below
    if (std::fflush(stream) == 0 && std::ferror(stream) == 0) return 0;
    return errno != 0 ? errno : EIO;
}

void console::ReportError(const char* format, int error) {
    char message[512];
    const int size = std::snprintf(message, sizeof message, format, std::strerror(error));
    if (size > 0) (void)Print(message, true);  // if even that fails, the status tells
}
