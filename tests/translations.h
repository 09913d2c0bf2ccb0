// What a text of the program's says in another language, as the catalogue
// translates it, read by gettext's own tools: an oracle for the messages of
// a program that does not read the catalogue through gettext (Windows).
#ifndef CHESSBOARD_TESTS_TRANSLATIONS_H
#define CHESSBOARD_TESTS_TRANSLATIONS_H

#include <string>

// `english`, the program's output in English, with every message of the
// catalogue `po` in it translated; a "%s" in a message stands for whatever
// the output has in its place.
std::string Translated(const std::string& english, const std::string& po);

#endif
