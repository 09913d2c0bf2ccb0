/*
 * Answers the two options that replace the menu, and turns the outcome into an exit status. The
 * argument scan picks one of two functions, each of which gathers its texts, translated where
 * needed, and hands them to one shared printing loop. That loop's 0 or 1 travels back unchanged to
 * main, which returns it at once. Since main does so before console::Open and without
 * console::Close, the texts go through console::Print and not through the buffer that
 * console::Write fills.
 */
#include "core/options.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "console/console.h"

namespace {

// Shown at once; a write that failed must not pass for success.
int PrintTexts(std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
        // Stops at the first text that fails, so the later ones are not tried and the error is
        // reported once.
        const int error = console::Print(text, false);
        if (error != 0) {
            console::ReportError(console::Translate("chessboard: write error: %s\n"), error);
            return 1;
        }
    }
    return 0;
}

int ShowHelp() {
    char report_bugs[256];
    // A translation of this format must keep its single %s, the only argument passed.
    const int size = std::snprintf(
        report_bugs, sizeof report_bugs, console::Translate("\nReport bugs to: %s\n"), CHESSBOARD_BUG_ADDRESS);
    // snprintf returns the length the whole line needs, without its final null: 255 still fits,
    // 256 means it was cut. A cut or failed line is left out entirely, as half an address would
    // mislead.
    if (size < 0 || static_cast<std::size_t>(size) >= sizeof report_bugs) report_bugs[0] = '\0';
    return PrintTexts({console::Translate("Usage: chessboard [--help] [--version]\n"),
                       console::Translate("Greets you in Chinese, shows a menu of five colours and a farewell, and\n"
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
                                          "\n"),
                       console::HelpNotes(),
                       report_bugs});
}

int ShowVersion() {
    // The name, the version and the copyright are names: the same in every language.
    return PrintTexts({"chessboard " CHESSBOARD_VERSION "\n" CHESSBOARD_COPYRIGHT "\n",
                       console::Translate("Licence: MIT <https://opensource.org/license/mit>.\n"
                                          "This is free software: you are free to change and redistribute it.\n"
                                          "There is NO WARRANTY, to the extent permitted by law.\n")});
}

}  // namespace

int AnswerOptions(int argc, char** argv) {
    // Starts after the program's name. Only exact matches count, so "--help" after "--" is passed
    // over and the menu runs.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) return ShowHelp();
        if (std::strcmp(argv[i], "--version") == 0) return ShowVersion();
    }
    // Being -1, this cannot be confused with the statuses 0 and 1 returned above.
    return kNoOption;
}
