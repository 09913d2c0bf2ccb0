// The GNU command-line options: --help and --version. Any other argument
// is ignored.
#ifndef CHESSBOARD_OPTIONS_H
#define CHESSBOARD_OPTIONS_H

// Where the arguments ask for help or the version, writes it to standard
// output, sets `status` (0, or 1 where it could not be written) and
// returns true: the program then ends without its menu. The first of the
// two wins; "--" ends the options.
bool AnswerOptions(int argc, char** argv, int& status);

// Reports an error on standard error: `format`, translated, with "%s" for
// what the errno value `error` says.
void ReportError(const char* format, int error);

#endif
