// The console as the program needs it: a screen that shows its GBK text, a
// keyboard to read the choice from, and a command interpreter that knows
// `color`. Each platform has its own file behind this header.
//
// Output waits in a buffer and is shown when the program is about to wait
// for input at a terminal, runs a command or ends, or when the buffer is
// full. Files and pipes get the bytes unchanged.
//
// Errors: a call that can fail returns 0, or why it failed as an errno
// value. The platform layers keep to that; there, a lookup that finds
// nothing returns -1, and a question of yes or no a bool.
#ifndef CHESSBOARD_CONSOLE_CONSOLE_H
#define CHESSBOARD_CONSOLE_CONSOLE_H

namespace console {

constexpr int kEndOfInput = -1;

// The colours the program gives the console (`color X`), as consoles number
// them: a console that must prepare for them knows them before the first.
namespace colour {
constexpr char kYellow = 'e', kBlue = '9', kRed = 'c', kPurple = 'd';
constexpr char kUsed[] = {kYellow, kBlue, kRed, kPurple, '\0'};
}  // namespace colour

// What --help says of the console on this platform: what it takes from the
// environment, and where the rest is documented; translated.
const char* HelpNotes();

// The program's own text `english` (its help, version and messages, not
// the menu or the board, which are the same in every language), translated
// if the user's language has it: on POSIX as the locale says, in the
// locale's charset; on Windows as the user's interface language says.
const char* Translate(const char* english);

// Shows such text at once on standard output, or on standard error if
// `error`, apart from the console's buffer: in a Windows console as it
// reads there. 0 or an errno value.
int Print(const char* text, bool error);

// Reports an error on standard error: `format`, translated, with "%s" for
// what the errno value `error` says.
void ReportError(const char* format, int error);

// Looks at what standard input and output are. Called once, first.
void Open();

// Hands GBK text to the console.
void Write(const char* text);

// The next byte of standard input (0 to 255), or kEndOfInput when the
// input has ended or cannot be read, or once output has failed: what can
// no longer be shown is not worth asking for. A stream that is not ready
// (non-blocking) is waited for.
int ReadChar();

// Why the input could not be read (an errno value), or 0 if it ended.
int ReadError();

// The program reads no more: the keys typed from now on are the next
// program's (the shell's), kept and handled as the terminal itself
// would, Ctrl-C and Ctrl-S included.
void StopReading();

// Hands a command line to the command interpreter; 0 for success. What it
// changes on the screen comes after the text written before it.
int RunCommand(const char* command_line);

// Shows what is pending, so that a message on standard error comes after
// it; 0, or why some output could not be written (an errno value). What
// follows a failed write is dropped.
int Close();

}  // namespace console

#endif
