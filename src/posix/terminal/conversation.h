// The conversation with the terminal, as pure logic, a part of the
// console's core (session.h), which alone calls it: fed what the terminal
// sent, the time and what the program writes, it says what to write to the
// terminal, which signals its keys send, what line the menu gets and how
// long to wait.
//
// The terminal is asked once how wide it draws the full block and what its
// colours are (questions.h), when the program first needs the answers:
// for `color`, or for the first filled square. So the farewell and the
// end of input ask nothing, and read nothing after the choice's line.
// The answers are read as they come, among the keys (replies.h), within
// the patience counted from the question. Where standard input is the
// terminal, its keys are edited here (line-editor.h), as the terminal
// would have edited them. Keys typed before the start, which the terminal
// has edited and shown already, are read as the menu needs them; while
// some wait unread, nothing is asked, since the answers would queue
// behind them.
#ifndef CHESSBOARD_POSIX_TERMINAL_CONVERSATION_H
#define CHESSBOARD_POSIX_TERMINAL_CONVERSATION_H

#include <termios.h>

#include <cstddef>

#include "posix/terminal/line-editor.h"
#include "posix/terminal/loop.h"
#include "posix/terminal/outbox.h"
#include "posix/terminal/questions.h"
#include "posix/terminal/replies.h"

// What the shell found as it began: the user's settings, the window,
// whether standard input is the terminal, whose keys are then edited here,
// and how many bytes the terminal held unread.
struct Opening {
    termios settings;
    WindowSize window;
    bool edits;
    std::size_t waiting = 0;
};

// Keys typed before the start, counted as the terminal held them: while it
// still edited lines (whole lines alone, ends of file not counted), and
// once its editing was off (the begun line too).
struct TypedAhead {
    std::size_t in_lines, waiting;
};

class Conversation {
public:
    // Where the keys are: a line for the menu, the end of the input, or
    // still to be read. kFlush: what the keys decided (outbox(),
    // TakeSignal) is to be done first, and then the keys taken again:
    // more may have come while the echo waited to be written.
    enum class Taken { kRead, kFlush, kLine, kEnd };
    // What keys read now are for: the menu's line, taken by TakeLine; or
    // they come meanwhile (answers awaited, output held), and a signal key
    // among them acts at once.
    enum class Reading { kLine, kMeanwhile };
    static constexpr int kMaxSignals = 8;  // sent by the keys and not yet taken, at most

    // How long the answers may take, counted from the question.
    void SetPatience(Milliseconds patience) { patience_ = patience; }
    // Keys come in `charset`, so that no byte of a character is taken for
    // an answer's.
    void SetKeys(KeyCharset charset) { replies_.SetKeys(charset); }
    // Begins asking `what`; false, with nothing begun, if it cannot be
    // asked. Then, where the keys are edited here, TypedAhead.
    bool Begin(const Opening& opening, const Measurement& what);
    void Typed(const TypedAhead& typed);
    // The keys are no longer the input: nothing more is edited, and keys
    // read while answers are awaited are taken as where the input is
    // elsewhere.
    void HandOver() { edits_ = false; }
    // The end: nothing more is asked or awaited.
    void End() { phase_ = Phase::kSilent; }
    // Begun and not ended, whether or not answers are still due.
    bool active() const { return phase_ != Phase::kSilent; }
    bool edits() const { return active() && edits_; }
    // Whether Ctrl-S holds the terminal's output and a signal key lets it
    // go on (IXON).
    bool HoldsOutput() const { return (saved_.c_iflag & IXON) != 0; }

    // The question put in the outbox, unless it has gone out or keys typed
    // ahead still wait: an action needs the answers. The patience starts.
    // Whether it went out now.
    bool Ask(Milliseconds now);
    // The program's output as the terminal got it: where the cursor is,
    // and what the prompt's line shows.
    void Output(const char* bytes, std::size_t size);

    // Whether a read takes all the keys that wait, as the terminal hands
    // them over where it does not edit lines; otherwise a byte at a time,
    // so that the keys after the lines taken stay for the shell.
    bool TakesAllThatWaits() const { return edits() && !editor_.EditsLines(); }
    // Bytes read from the terminal at `now`: answers taken, keys kept.
    void Received(Milliseconds now, const char* bytes, std::size_t size, Reading reading);
    // Whether keys kept wait to be edited, and their echo has room.
    bool KeysToEdit() const { return keys_at_ < keys_size_ && outbox_.HasRoomForAKey(); }
    // Edits the keys kept until a line is ready, copied into `buffer` (at
    // most `size` bytes, its length in `length`), or the input has ended.
    Taken TakeLine(char* buffer, std::size_t size, std::size_t& length);
    // Whether the line handed over last was ended before the start, and
    // shown by the terminal then.
    bool line_typed_before() const { return line_typed_before_; }

    // A wait for the answers still due begins; then how long to wait for
    // more at `now` (0: only for what has come), or -1: no more. A line
    // that the user has begun to type meanwhile is waited for too, and
    // read whole, so that the shell never gets the rest of it.
    void AwaitBegins();
    Milliseconds AwaitFor(Milliseconds now) const;
    // The program is back after a stop: the prompt's line shown anew.
    void Resumed() {
        if (edits()) editor_.Redraw(outbox_);
    }

    Outbox& outbox() { return outbox_; }
    // The next signal the keys have sent, or 0.
    int TakeSignal();
    // The full block's advance (0, 1 or 2 columns; -1 if it cannot be
    // told), kept once measured, after the end too.
    int advance() const { return advance_; }
    const ColourAnswers& colours() const { return replies_.answers().colours; }

private:
    // Not asking; the question ready to go out; out, and maybe out again
    // (the block measured near the window's edge); every answer in.
    enum class Phase { kSilent, kReady, kAsked, kAskedAgain, kMeasured };
    // Where a key comes from: typed while the program runs, to be edited;
    // typed while it runs where lines are not edited, a line of its own
    // shown as it came, as the terminal shows it, and then maybe output
    // written after it; or typed before, edited and shown by the terminal
    // itself, one of its keys or the mark that an end of file left in its
    // line (a NUL).
    enum class Origin : unsigned char { kTyped, kEchoed, kEchoedBeforeOutput, kShown, kEndOfFile };
    static constexpr std::size_t kKeysSize = 4096;
    static constexpr std::size_t kKeysRoom = kKeysSize + TerminalReplies::kMaxHeld + 1;

    void GoesOut(Milliseconds now);
    void Take(char byte);
    void Keep(const char* keys, std::size_t size, Origin origin);
    void KeepTyped(const char* keys, std::size_t size);
    bool TypedSinceQuiet(unsigned char key) const;
    void Retype(std::size_t at);
    void MoveKeys(std::size_t at, long by);
    bool Asked() const;
    void Answered();
    void SignalKeysFrom(std::size_t from);
    void FlushEcho();
    bool LineBegun() const;
    Milliseconds AnswersFor(Milliseconds now) const;
    void KeySent(int signal);
    LineEditor::Step TakeKey();

    Phase phase_ = Phase::kSilent;
    bool edits_ = false;
    int advance_ = -1;
    char glyph_[kMaxGlyph] = {};
    Measurement block_{};  // the block alone, to be asked again
    char question_[kQuestionSize] = {};
    std::size_t question_size_ = 0;
    int reports_ = 0;             // the position requests in it
    Milliseconds start_ = 0;      // when the question went out
    Milliseconds last_byte_ = 0;  // the last byte read while answers were awaited
    Milliseconds last_key_ = 0;   // when the last key was kept
    Milliseconds patience_ = 1000;
    TerminalReplies replies_;
    LineEditor editor_;
    termios saved_{};
    Outbox outbox_;
    int signals_[kMaxSignals] = {};
    int signal_count_ = 0;
    char keys_[kKeysRoom] = {};  // read and not yet edited
    Origin origin_[kKeysRoom] = {};
    std::size_t keys_at_ = 0, keys_size_ = 0;
    // Keys typed ahead (TypedAhead), and how many of their bytes have been
    // read. They stay in the terminal until the menu needs them.
    std::size_t waiting_ = 0, in_lines_ = 0, taken_ = 0;
    std::size_t marks_left_ = 0;      // end of file's marks that may still come among them
    bool lines_taken_ = false;        // every whole line has been read
    unsigned char last_shown_ = 0;    // the last key of them read
    bool line_typed_before_ = false;  // the last line handed over was ended so
    std::size_t unshown_ = 0;         // the outbox's bytes from before the keys being received
};

#endif
