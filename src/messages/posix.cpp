// POSIX: the program's own messages through gettext, from the catalogue of
// the text domain "chessboard", in the locale's language and charset.
// If the C library has no gettext (CHESSBOARD_NLS 0), they stay English.
#include <clocale>
#include <cstdlib>

#include "console/console.h"

#if CHESSBOARD_NLS
#include <libintl.h>

namespace {

// The catalogues are installed under CHESSBOARD_LOCALEDIR; TEXTDOMAINDIR,
// as gettext's own tools read it, names another folder (a tree installed
// elsewhere).
bool Bind() {
    (void)std::setlocale(LC_CTYPE, "");  // if it fails, the C locale stands
    (void)std::setlocale(LC_MESSAGES, "");
    const char* folder = std::getenv("TEXTDOMAINDIR");
    return bindtextdomain("chessboard", folder != nullptr && folder[0] != '\0' ? folder : CHESSBOARD_LOCALEDIR) !=
           nullptr;
}

// Bound once, at the first message: flags, not a static local (HACKING.md,
// "No C++ runtime").
struct Binding {
    bool tried = false;
    bool bound = false;
};
Binding binding;

}  // namespace

const char* console::Translate(const char* english) {
    if (!binding.tried) binding.bound = Bind();
    binding.tried = true;
    return binding.bound ? dgettext("chessboard", english) : english;
}
#else
const char* console::Translate(const char* english) { return english; }
#endif
