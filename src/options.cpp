/*
 * Scans the arguments for the first request it knows and answers it with fixed text on standard
 * output. The scan picks the text, and one shared routine writes it, flushes it and turns the
 * outcome into the exit status. That status travels back through a reference, while the return
 * value says only whether a request was found.
 */
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console.h"

namespace {

const char kUsage[] =
    "Usage: chessboard [--help] [--version]\n"
    "Greets you in Chinese, shows a menu of five colours and a farewell, and\n"
    "reads one choice from standard input. A colour draws an 8 x 8 chessboard;\n"
    "all but White first switch the console to that colour, text on black.\n"
    "The farewell says Goodbye!.\n"
    "\n"
    "Choices: 1 Yellow, 2 White, 3 Blue, 4 Red, 5 Purple, 6 Goodbye!\n"
    "Each menu reads two characters: the first is the choice, the second\n"
    "(normally the line end) is discarded. Anything else shows the menu again.\n"
    "After a stray Enter, type the digit twice (33 Enter) to get back in step.\n"
    "\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and licence and exit\n"
    "Any other argument is ignored.\n"
    "\n"
    "Exit status:\n"
    "  0  a choice from 1 to 6 was carried out, or --help or --version answered\n"
    "  1  standard input ended or could not be read before such a choice,\n"
    "     or standard output could not be written\n"
    "\n";

const char kReportBugs[] = "\nReport bugs to: " CHESSBOARD_BUG_ADDRESS "\n";

// Each line of the text on a line of its own:
// clang-format off
const char kVersion[] =
    "chessboard " CHESSBOARD_VERSION "\n"
    CHESSBOARD_COPYRIGHT "\n"
    "Licence: MIT <https://opensource.org/license/mit>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";
// clang-format on

// Shown at once; a write that failed must not pass for success.
int Show(const char* text, const char* more = "", const char* last = "") {
    // Cleared so that an error left by an earlier call is not reported as the cause; if it is
    // still 0 after a failure, EIO stands in.
    errno = 0;
    // Pieces left out are empty strings and print nothing.
    const char* const pieces[] = {text, more, last};
    for (const char* piece : pieces) (void)std::fputs(piece, stdout);  // ferror tells below
    // fputs may only fill the buffer, so a full disk can first show up at the flush.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    (void)std::fprintf(stderr, "chessboard: write error: %s\n", std::strerror(errno != 0 ? errno : EIO));
    return 1;
}

}  // namespace

bool AnswerOptions(int argc, char** argv, int& status) {
    // Starts past the program's name; after "--", as in "chessboard -- --help", nothing is
    // answered.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            status = Show(kUsage, console::kHelpNotes, kReportBugs);
            // True even if the write failed: `status` is then 1.
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            status = Show(kVersion);
            return true;
        }
    }
    // `status` is left as the caller set it.
    return false;
}
