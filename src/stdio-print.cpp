/*
 * Flushes at once so that buffered write failures surface here.
 */
#include "stdio-print.h"

#include <cerrno>

int PrintToStream(const char* text, std::FILE* stream) {
    errno = 0;
    (void)std::fputs(text, stream);  // ferror tells below
    if (std::fflush(stream) == 0 && std::ferror(stream) == 0) return 0;
    // A failure that left errno at 0 still returns nonzero.
    return errno != 0 ? errno : EIO;
}
