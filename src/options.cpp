#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char kHelp[] =
    "Usage: chessboard [--help] [--version]\n"
    "Greets you in Chinese, shows a menu of five colours and a farewell, and\n"
    "reads one choice from standard input. A colour sets the whole terminal\n"
    "window to it and draws an 8 x 8 chessboard; the farewell says Goodbye!.\n"
    "\n"
    "Choices: 1 Yellow, 2 White, 3 Blue, 4 Red, 5 Purple, 6 Goodbye!\n"
    "Each menu reads two characters: the first is the choice, the second\n"
    "(normally the line end) is discarded. Anything else shows the menu again.\n"
    "\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and licence and exit\n"
    "Any other argument is ignored.\n"
    "\n"
    "Exit status:\n"
    "  0  a choice from 1 to 6 was carried out\n"
    "  1  standard input ended or could not be read before such a choice,\n"
    "     or standard output could not be written\n"
    "\n"
    "Environment:\n"
    "  LC_ALL, LC_CTYPE, LANG  the locale, whose charset the terminal gets\n"
    "  TERM                    dumb: no colours, and the terminal is not asked\n"
    "                          how wide it draws the full block\n"
    "  COLORTERM               truecolor or 24bit: 24-bit colours\n"
    "\n"
    "Full documentation: the manual page (man chessboard) and README.md\n";

const char kVersion[] =
    "chessboard " CHESSBOARD_VERSION "\n"
    "Licence: MIT <https://opensource.org/license/mit>: free to use, change and share.\n"
    "Any argument other than --help and --version is ignored.\n";

// Shown at once; a write that failed must not pass for success.
int Show(const char* text) {
    errno = 0;
    std::fputs(text, stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "chessboard: write error: %s\n", std::strerror(errno != 0 ? errno : EIO));
    return 1;
}

}  // namespace

bool AnswerOptions(int argc, char** argv, int& status) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const char* text = std::strcmp(argv[i], "--help") == 0      ? kHelp
                           : std::strcmp(argv[i], "--version") == 0 ? kVersion
                                                                    : nullptr;
        if (text != nullptr) {
            status = Show(text);
            return true;
        }
    }
    return false;
}
