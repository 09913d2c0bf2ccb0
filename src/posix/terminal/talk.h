// The terminal on standard output, for the whole run: asked once how wide
// it draws the full block and what its colours are, and kept quiet from
// the question until the program ends or stops (guard-posix.h), so that its
// answers, whenever they come, are never shown and never input. The menu
// does not wait for them: the question goes out with it, and the answers
// are read as they come, among the keys. Only an action that needs them
// waits, within the patience counted from the question.
//
// Where standard input is that terminal, the program reads its keys and
// edits the user's line itself (keys-posix.h), as the terminal would have;
// it reads a byte at a time, so that the keys after the lines it takes
// stay for the shell.
#ifndef CHESSBOARD_POSIX_TERMINAL_TALK_H
#define CHESSBOARD_POSIX_TERMINAL_TALK_H

#include <cstddef>

#include "console/buffers.h"
#include "posix/terminal/line-editor.h"
#include "posix/terminal/measure.h"
#include "posix/terminal/replies.h"

namespace talk {

// Begins, if the terminal on standard output can be asked: standard input
// is that terminal, or it is the controlling terminal; and the program
// runs in the foreground, where changing the terminal's settings would
// not stop it. The question is then ready to go out, and `write` writes to
// the terminal at once (the echo, a second question). Keys typed before,
// which the terminal has edited and shown already, stay in it until the
// menu reads them, and the question waits until they are read (its
// answers would queue behind them), or an action needs the answers. False,
// with nothing changed, where it cannot be asked.
bool Begin(const Measurement& what, const Writer& write, TerminalReplies& replies);

// Whether the keys are read here (ReadLine): standard input is the
// terminal asked (Begin said true).
bool EditsKeys();

// Waits until standard output can be written, reading the keys meanwhile:
// while Ctrl-S holds the terminal's output, a signal key still acts (and
// lets the output go on), and so does a signal sent.
void UntilWritable();

// Whether the line that ReadLine handed over last was ended before the
// program started (and shown by the terminal then).
bool LineTypedBefore();

// Copies the question into `out` (room for kQuestionSize) the first time
// it may go out, and returns its length: it goes out ahead of the output,
// which starts the patience. 0 otherwise. A signal noted before anything
// was shown is taken first.
std::size_t TakeQuestion(char* out);

// The program's output as the terminal got it: where the cursor is, and
// what a stopped program shows again.
void Output(const char* bytes, std::size_t size);

// Reads the user's next line into `buffer` (room for `size`, at least
// LineEditor::kLineSize) and returns its length; 0 at an end of input, -1
// on an error (errno). Signals that end or stop the program are taken
// here, the answers still due read first; after a stop, the terminal is
// made quiet again and the prompt's line shown anew.
long ReadLine(char* buffer, std::size_t size);

// Waits for the answers still due, within the patience, the question sent
// first if it has not gone out; nothing where the terminal is not asked,
// as for the calls below.
void Await();

// The full block's advance (0, 1 or 2 columns; -1 if it cannot be told),
// the answers awaited first.
int Advance();

// Ends the talk: the answers still due awaited (none if the question never
// went out), then the terminal's settings back as they were, and a signal
// noted meanwhile taken.
void End();

}  // namespace talk

#endif
