// The GNU command-line options: --help and --version. Any other argument
// is ignored.
#ifndef CHESSBOARD_CORE_OPTIONS_H
#define CHESSBOARD_CORE_OPTIONS_H

constexpr int kNoOption = -1;

// If the arguments ask for help or the version, writes it to standard
// output and returns the exit status (0, or 1 if it could not be written):
// the program then ends without its menu. kNoOption otherwise. The first
// of the two wins; "--" ends the options.
int AnswerOptions(int argc, char** argv);

#endif
