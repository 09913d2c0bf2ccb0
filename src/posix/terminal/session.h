// The POSIX console's core: all that it keeps and decides, with no system
// call. The console's calls (console/console.h) become requests; each
// request is then met by the one loop (loop.h), which asks Next() for one
// action at a time and reports what came of it. What the session decides:
// - the output: kept as GBK, converted a piece at a time, the board held
//   back until the terminal has said how wide it draws the full block;
// - the prompt's line: ended before what follows if the keys taken were
//   all typed before the prompt came out, as the terminal would show it;
// - the input: the user's line from the conversation with the terminal
//   (conversation.h) where the terminal is the input, otherwise what
//   standard input holds;
// - waiting: for the answers within their patience, and for the output
//   while Ctrl-S holds it, the keys read meanwhile;
// - signals: those the keys send, and those noted, taken once the answers
//   are in, the program back in the foreground and quiet after a stop.
//
// The order of calls: Open once; then, if Asks(), Begin and, if that
// began and QuietAtTheStart(), Typed (the shell has made the terminal
// quiet in between). Then
// any number of requests, each followed by Run(): Write, WantChar (then
// Char), StopReading, WantColours (then ColourSequences), and last WantEnd.
#ifndef CHESSBOARD_POSIX_TERMINAL_SESSION_H
#define CHESSBOARD_POSIX_TERMINAL_SESSION_H

#include <cstddef>

#include "console/buffers.h"
#include "posix/terminal/colours.h"
#include "posix/terminal/conversation.h"
#include "posix/terminal/loop.h"
#include "posix/terminal/quirks.h"

class Session {
public:
    // What the shell found at the start: whether standard output and
    // standard input are terminals, whether the text is converted to the
    // terminal's charset (and the keys come in it), whether the terminal
    // takes 24-bit colours (COLORTERM), and what else the environment says.
    struct Streams {
        bool terminal_output, keyboard, converting, truecolor;
        KeyCharset keys;
    };
    void Open(const Streams& streams, const TerminalEnvironment& environment);
    // Whether the terminal is to be asked, `block_size` the size of the
    // full block in its charset (0 if it lacks it).
    bool Asks(std::size_t block_size) const;
    // Asks the terminal how wide it draws `block`, and its colours if they
    // will be used; false, with nothing begun, where it cannot be asked.
    bool Begin(const Opening& opening, const char* block, std::size_t block_size);
    // Whether the shell makes the terminal quiet as it begins, and then
    // calls Typed: where its keys are the input, which the program edits.
    // Elsewhere the terminal is made quiet only while it is asked (kQuiet).
    bool QuietAtTheStart() const;
    void Typed(const TypedAhead& typed) { talk_.Typed(typed); }

    // Requests.
    void Write(const char* text);  // `text` is read until the request is met
    void WantChar();
    int Char();  // the byte, or console::kEndOfInput
    // Nothing more is read: the terminal edits its keys again, for the
    // shell, and sends their signals (echo comes back once the program's
    // own echo is out: at the question, or at the end).
    void StopReading();
    void WantColours();
    // What carries out `command_line` at this terminal, as its answers
    // said; false where nothing can.
    bool ColourSequences(const char* command_line, char (&sequences)[kColourSequencesSize]);
    void WantEnd();

    // The loop.
    Action Next(const Moment& moment);
    void Report(const Outcome& outcome);

    int read_error() const { return read_error_; }
    int write_error() const { return write_error_; }

private:
    enum class Request { kNone, kText, kChar, kColours, kEnd };
    // Where a request stands: its first step; its own text queued
    // (colours, the end); all the output shown; the keys or answers read;
    // met.
    enum class Step { kStart, kQueue, kEmit, kRead, kDone };
    // What a request's step did: handed out an action, changed what is to
    // be done next, or met the request.
    enum class Stepped { kActed, kAgain, kMet };
    // What a wait was for, and so what its outcome means.
    enum class Waited { kWritable, kOutputBlocked, kAnswers, kLine, kProbe, kInputBlocked };
    // Taking a noted signal: the answers first, the signal, then (after a
    // stop) back in the foreground, and the settings quiet again.
    enum class Taking { kNone, kAnswers, kForeground, kStopped, kQuiet };
    // What is being written.
    enum class Source { kOutbox, kPiece, kRaw };
    // The conversion stopped before a filled square, whose advance is
    // awaited: the question to go out once what came before is out, or
    // gone out.
    enum class AtSquare { kNo, kToAsk, kAsked };

    bool Decide(Action& action);
    bool Pending(Action& action);
    bool Writing(Action& action);
    bool WriteStep(const char* bytes, std::size_t size, Source source, Action& action);
    bool Awaiting(Action& action);
    bool Releasing(Action& action);
    void Ask();
    bool TakingNoted(Action& action);
    bool Emitting(Action& action);
    bool Converting(Action& action);
    bool Requested(Action& action);
    bool Text();
    Stepped ColoursStep();
    Stepped EndStep(Action& action);
    Stepped QueueStep();
    bool CharStep(Action& action);
    bool LineStep(Action& action);
    void StartAwait();
    void EndThePromptsLine(const char* text);
    void Wrote(const Outcome& outcome);
    void WaitedFor(const Outcome& outcome);
    void ReadTerminal(const Outcome& outcome);
    void ReadInput(const Outcome& outcome);
    void Converted(const Outcome& outcome);
    void Filled(long size);

    // Grouped by size, so that the fields pack; each says what it is for.
    Conversation talk_;
    OutputBuffer output_;  // GBK, waiting to be converted and shown
    InputBuffer input_;
    char piece_[kConvertOutput] = {};  // converted
    char keys_[256] = {};              // read from the terminal, for the conversation
    const char* text_ = nullptr;       // kText: what is still to be queued
    Action last_{};                    // the action handed out, whose outcome comes next
    Milliseconds now_ = 0;
    std::size_t emitted_ = 0;  // the output buffer's bytes converted (or written, unconverted)
    std::size_t piece_size_ = 0, piece_written_ = 0;
    int read_error_ = 0, write_error_ = 0;
    TerminalWays ways_{};
    Request request_ = Request::kNone;
    Step step_ = Step::kDone;
    Waited waited_ = Waited::kWritable;
    Source source_ = Source::kOutbox;
    Conversation::Reading reading_ = Conversation::Reading::kMeanwhile;
    Taking taking_ = Taking::kNone;
    AtSquare at_square_ = AtSquare::kNo;

    // The streams.
    bool terminal_output_ = false, keyboard_ = false, interactive_ = false;
    bool converting_ = false, dumb_ = false, truecolor_ = false;
    // The output.
    bool newline_due_ = false;      // the prompt's line is to be ended before the text
    bool emitting_ = false;         // the output buffer goes out before the request goes on
    bool advance_due_ = false;      // the board waits for the block's advance
    bool window_coloured_ = false;  // `color` set the window's colours, and the text's
    // Keys typed before the prompt came out were shown before it, Enter
    // included, so the prompt's line has no end of its own: it is ended
    // before whatever follows, as the terminal does for keys typed after it.
    bool line_begun_ = false;          // the last text handed over ended no line
    bool read_since_written_ = false;  // input taken since then
    bool typed_after_prompt_ = false;  // and some of it typed once the prompt was out
    // The loop.
    bool noted_ = false;           // a signal noted, while the conversation is active
    bool writable_ = false;        // a wait found the output writable
    bool output_blocked_ = false;  // the last write would have blocked
    bool input_blocked_ = false;   // the last read of standard input would have
    bool read_due_ = false;        // a wait found the terminal readable
    bool hung_up_ = false;         // and hung up
    bool awaiting_ = false;        // the answers still due are awaited
    bool held_ = false;            // the output is held and a signal waits to be taken
    bool in_background_ = false;   // left in the background, with nothing to stop it
    bool quiet_due_ = false;       // the terminal to be made quiet before the question goes out
    bool hand_over_due_ = false;   // its keys to be handed over, the choice made
    bool handed_over_ = false;     // and handed over, echo still off
    bool release_due_ = false;     // and given back once the answers are in
};

#endif
