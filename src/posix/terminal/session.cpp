#include "posix/terminal/session.h"

#include <cerrno>
#include <cstring>

namespace {

Action Do(Action::Kind kind) {
    Action action;
    action.kind = kind;
    return action;
}

Action WaitFor(Stream stream, bool input, bool output, Milliseconds timeout) {
    Action action = Do(Action::Kind::kWait);
    action.stream = stream;
    action.input = input;
    action.output = output;
    action.timeout = timeout;
    return action;
}

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

void Session::Open(const Streams& streams, const TerminalEnvironment& environment) {
    terminal_output_ = streams.terminal_output;
    interactive_ = streams.terminal_output || streams.keyboard;
    if (!terminal_output_) return;
    keyboard_ = streams.keyboard;
    dumb_ = environment.term != nullptr && std::strcmp(environment.term, "dumb") == 0;
    ways_ = WaysOf(environment);
    talk_.SetPatience(ways_.patience);
    converting_ = streams.converting;
    truecolor_ = streams.truecolor;
    talk_.SetKeys(streams.keys);
}

// How wide the terminal draws the full block decides how each filled
// square is written, and its colours how `color` is carried out; the
// colours are asked only if the answers are used.
bool Session::Asks(std::size_t block_size) const {
    const bool colours = ways_.window == WindowColours::kAsAnswered || ways_.palette;
    return converting_ && !dumb_ && ways_.answers && (block_size > 0 || colours);
}

bool Session::QuietAtTheStart() const { return talk_.edits(); }

bool Session::Begin(const Opening& opening, const char* block, std::size_t block_size) {
    const Measurement what{block, block_size, ways_.window == WindowColours::kAsAnswered, ways_.palette};
    if (!Asks(block_size) || !talk_.Begin(opening, what)) return false;
    advance_due_ = block_size > 0;  // 0: "??" anyway
    return true;
}

void Session::Write(const char* text) {
    if (keyboard_) EndThePromptsLine(text);
    text_ = text;
    request_ = Request::kText;
}

// Ends the prompt's line before `text` if the keys taken since the prompt
// were all typed before it.
void Session::EndThePromptsLine(const char* text) {
    const bool unended = read_since_written_ && !typed_after_prompt_ && line_begun_;
    read_since_written_ = typed_after_prompt_ = false;
    newline_due_ = unended && text[0] != '\n';
    if (newline_due_) line_begun_ = false;
    if (text[0] != '\0') line_begun_ = text[std::strlen(text) - 1] != '\n';
}

// Once output has failed, nothing more can be shown, so there is nothing
// left to read for: the input counts as ended.
void Session::WantChar() {
    request_ = Request::kNone;
    if (write_error_ != 0) return;
    read_since_written_ = true;
    if (!input_.NeedsRead()) return;
    request_ = Request::kChar;
    step_ = Step::kStart;
}

int Session::Char() { return write_error_ != 0 ? console::kEndOfInput : input_.NextByte(); }

// The keys typed after the choice's line are the shell's: the terminal
// edits them and sends their signals again before anything more is
// written, the echo of that line included, which Ctrl-S may hold.
void Session::StopReading() {
    request_ = Request::kNone;
    hand_over_due_ = talk_.edits();
}

void Session::WantColours() {
    request_ = Request::kColours;
    step_ = Step::kStart;
}

bool Session::ColourSequences(const char* command_line, char (&sequences)[kColourSequencesSize]) {
    const TerminalColours colours{talk_.colours(), truecolor_, ways_.window, ways_.sixteen_colours};
    if (!terminal_output_ || dumb_ || !::ColourSequences(command_line, colours, sequences)) return false;
    window_coloured_ = ColoursTheWindow(colours);
    return true;
}

void Session::WantEnd() {
    request_ = Request::kEnd;
    step_ = Step::kStart;
}

Action Session::Next(const Moment& moment) {
    now_ = moment.now;
    noted_ = moment.noted && talk_.active();
    Action action;
    while (!Decide(action)) {
    }
    last_ = action;
    return action;
}

// What comes first: what the last outcome left to do, the keys' signals
// and echo, the answers awaited, a noted signal, and then the request.
// False where the state changed and the choice is to be made again.
bool Session::Decide(Action& action) {
    if (noted_ && taking_ == Taking::kNone) {
        taking_ = Taking::kAnswers;
        StartAwait();
    }
    return Pending(action) || Writing(action) || Awaiting(action) || TakingNoted(action) || Releasing(action) ||
           Requested(action);
}

// The terminal given back early, once its answers are in and used: the
// board no longer waits for them.
bool Session::Releasing(Action& action) {
    if (!release_due_ || awaiting_ || taking_ != Taking::kNone || at_square_ != AtSquare::kNo) return false;
    release_due_ = false;
    talk_.End();
    action = Do(Action::Kind::kRelease);
    return true;
}

// A wait found the terminal readable: it is read, a byte at a time (so
// that the keys after the lines taken stay for the shell), or all that
// waits where the terminal hands keys over so; and the signals its keys
// sent go out before anything else.
bool Session::Pending(Action& action) {
    if (hand_over_due_) {
        hand_over_due_ = false;
        handed_over_ = true;
        talk_.HandOver();
        action = Do(Action::Kind::kHandOver);
        return true;
    }
    if (quiet_due_) {  // before the question goes out
        quiet_due_ = handed_over_ = false;
        action = Do(Action::Kind::kQuiet);
        return true;
    }
    if (read_due_) {
        action = Do(Action::Kind::kRead);
        action.stream = Stream::kTerminal;
        action.into = keys_;
        action.all_waiting = talk_.TakesAllThatWaits();
        action.size = action.all_waiting ? sizeof keys_ : 1;
        return true;
    }
    const int signal = talk_.TakeSignal();
    if (signal == 0) return false;
    action = Do(Action::Kind::kSignal);
    action.signal = signal;
    // Where Ctrl-S holds the output (IXON), a signal key lets it go on, as
    // the terminal does; the program stops the output once more itself,
    // so that it is the program's to start.
    action.restart_output = talk_.HoldsOutput();
    return true;
}

// The conversation's bytes for the terminal go out before the program's
// next piece; while a noted signal waits behind output that is held, they
// wait for it. Keys read for the menu's line are edited first: a line
// that they hold goes to the menu before its echo is written, as the
// terminal hands a line over while Ctrl-S holds its echo, and the keys
// typed after it are not read meanwhile; nor does a request met at once
// (a byte that the input holds already) write.
bool Session::Writing(Action& action) {
    const Outbox& outbox = talk_.outbox();
    if (outbox.size() == 0 || held_ || request_ == Request::kNone) return false;
    const bool line_wanted = request_ == Request::kChar && step_ == Step::kRead && !awaiting_;
    if (line_wanted && talk_.edits() && talk_.KeysToEdit() && taking_ == Taking::kNone && !in_background_) {
        return false;
    }
    return WriteStep(outbox.bytes(), outbox.size(), Source::kOutbox, action);
}

// Writes `bytes`; at a terminal that is being talked with, once it can be
// written, its keys read meanwhile (a signal key still acts, and lets held
// output go on). After a failed write, the rest of the output is dropped.
bool Session::WriteStep(const char* bytes, std::size_t size, Source source, Action& action) {
    source_ = source;
    if (write_error_ != 0) {
        Outcome dropped;
        dropped.result = static_cast<long>(size);
        Wrote(dropped);
        return false;
    }
    if (output_blocked_) {
        action = WaitFor(Stream::kOutput, false, true, -1);
        waited_ = Waited::kOutputBlocked;
        return true;
    }
    if (talk_.active() && !writable_) {
        action = WaitFor(Stream::kTerminal, talk_.edits(), true, noted_ ? 0 : -1);
        waited_ = Waited::kWritable;
        return true;
    }
    action = Do(Action::Kind::kWrite);
    action.stream = Stream::kOutput;
    action.bytes = bytes;
    action.size = size;
    return true;
}

// The question goes out, if it has not, and its answers are awaited.
// Where the terminal's keys are not the input, it is made quiet only now,
// and given back once the answers are in: nothing else needs its keys.
void Session::Ask() {
    if (talk_.Ask(now_) && !talk_.edits()) quiet_due_ = release_due_ = true;
    StartAwait();
}

void Session::StartAwait() {
    talk_.AwaitBegins();
    awaiting_ = true;
}

// The answers still due are read while they may come; keys typed
// meanwhile are kept, and signals do not end the wait.
bool Session::Awaiting(Action& action) {
    if (!awaiting_) return false;
    const Milliseconds left = talk_.AwaitFor(now_);
    if (left < 0) {
        awaiting_ = false;
        return false;
    }
    action = WaitFor(Stream::kTerminal, true, false, left);
    waited_ = Waited::kAnswers;
    reading_ = Conversation::Reading::kMeanwhile;
    return true;
}

// A signal noted meanwhile is taken with the answers in and the terminal
// as it was: an ending one ends the program there. After a stop, the
// terminal is made quiet again once the program is back in the
// foreground, and the prompt's line is shown anew.
bool Session::TakingNoted(Action& action) {
    switch (taking_) {
        case Taking::kNone: return false;
        case Taking::kAnswers: action = Do(Action::Kind::kTakeNoted); return true;
        case Taking::kForeground: action = Do(Action::Kind::kInForeground); return true;
        case Taking::kStopped: action = Do(Action::Kind::kStopToRead); return true;
        case Taking::kQuiet: action = Do(handed_over_ ? Action::Kind::kHandOver : Action::Kind::kQuiet); return true;
    }
    return false;
}

bool Session::Requested(Action& action) {
    if (emitting_ && Emitting(action)) return true;
    if (emitting_) return false;  // all out: the request goes on
    Stepped stepped = Stepped::kMet;
    switch (request_) {
        case Request::kNone: break;
        case Request::kText: stepped = Text() ? Stepped::kAgain : Stepped::kMet; break;
        case Request::kChar:
            stepped = CharStep(action) ? Stepped::kActed : step_ != Step::kDone ? Stepped::kAgain : Stepped::kMet;
            break;
        case Request::kColours: stepped = ColoursStep(); break;
        case Request::kEnd: stepped = EndStep(action); break;
    }
    if (stepped != Stepped::kMet) return stepped == Stepped::kActed;
    request_ = Request::kNone;
    action = Do(Action::Kind::kDone);
    return true;
}

// The answers are awaited, the question sent first if it has not gone
// out: at the start of a line, the prompt's line ended first where the
// keys typed before it did not end it, as for any text after it.
Session::Stepped Session::ColoursStep() {
    switch (step_) {
        case Step::kStart:
            if (!talk_.active()) return Stepped::kMet;
            if (keyboard_) EndThePromptsLine("");
            text_ = "";
            step_ = Step::kQueue;
            return Stepped::kAgain;
        case Step::kQueue: return QueueStep();
        case Step::kEmit:
            Ask();
            step_ = Step::kDone;
            return Stepped::kAgain;
        case Step::kRead:
        case Step::kDone: break;
    }
    return Stepped::kMet;
}

// Everything shown; then the answers still due awaited (none if the
// question never went out), and the settings as they were.
Session::Stepped Session::EndStep(Action& action) {
    switch (step_) {
        case Step::kStart:
            // The window has taken the colour, and the text was given it
            // too: what follows the program is in the window's, as earlier
            // text is, so that a later `color` recolours it.
            step_ = Step::kQueue;
            text_ = window_coloured_ ? "\033[39;49m" : "";
            return Stepped::kAgain;
        case Step::kQueue: return QueueStep();
        case Step::kEmit:
            if (!talk_.active()) return Stepped::kMet;
            step_ = Step::kRead;
            StartAwait();
            return Stepped::kAgain;
        case Step::kRead:
            if (!talk_.active()) return Stepped::kMet;
            step_ = Step::kDone;
            talk_.End();
            action = Do(Action::Kind::kRelease);
            return Stepped::kActed;
        case Step::kDone: break;
    }
    return Stepped::kMet;
}

// The request's own text queued, then all the output shown before its
// next step.
Session::Stepped Session::QueueStep() {
    if (Text()) return Stepped::kAgain;
    step_ = Step::kEmit;
    emitting_ = output_.size() > 0;
    return Stepped::kAgain;
}

// Queues the text, the output shown whenever the buffer is full; true
// while there is more to do.
bool Session::Text() {
    if (newline_due_) {
        emitting_ = *output_.Append("\n") != '\0';
        if (emitting_) return true;
        newline_due_ = false;
    }
    text_ = output_.Append(text_);
    emitting_ = *text_ != '\0';
    return emitting_;
}

// The output buffer goes out a piece at a time; false once it has all
// gone.
bool Session::Emitting(Action& action) {
    if (piece_written_ < piece_size_) {
        return WriteStep(piece_ + piece_written_, piece_size_ - piece_written_, Source::kPiece, action);
    }
    if (emitted_ < output_.size()) {
        if (converting_) return Converting(action);
        return WriteStep(output_.bytes() + emitted_, output_.size() - emitted_, Source::kRaw, action);
    }
    output_.Clear();
    emitted_ = 0;
    emitting_ = false;
    return false;
}

// How wide the terminal draws the full block is needed before the first
// filled square, where the conversion stops until it is known. What came
// before the square goes out first, and then the question, if it has not:
// so it goes out where the square will be, never behind a line that the
// cursor would wrap from (a prompt that filled the window's bottom line).
// False where the question is to go out now.
bool Session::Converting(Action& action) {
    switch (at_square_) {
        case AtSquare::kNo: break;
        case AtSquare::kToAsk:
            at_square_ = AtSquare::kAsked;
            Ask();
            return false;
        case AtSquare::kAsked:
            if (advance_due_) {
                action = Do(Action::Kind::kSetAdvance);
                action.advance = talk_.advance();
                return true;
            }
            at_square_ = AtSquare::kNo;
            break;
    }
    const std::size_t rest = output_.size() - emitted_;
    action = Do(Action::Kind::kConvert);
    action.bytes = output_.bytes() + emitted_;
    action.size = rest < kConvertInput ? rest : kConvertInput;
    action.into = piece_;
    action.stop_at_square = advance_due_;
    return true;
}

bool Session::CharStep(Action& action) {
    if (step_ == Step::kStart) {
        step_ = Step::kEmit;
        // At a keyboard, a key that is not waiting is typed after the prompt.
        if (!talk_.edits() && keyboard_) {
            action = WaitFor(Stream::kInput, true, false, 0);
            waited_ = Waited::kProbe;
            return true;
        }
    }
    if (step_ == Step::kEmit) {
        step_ = Step::kRead;
        emitting_ = (talk_.edits() || interactive_) && output_.size() > 0;
        if (emitting_) return false;
    }
    if (step_ != Step::kRead) return false;
    if (write_error_ != 0) {
        Filled(0);
        return false;
    }
    if (talk_.edits()) return LineStep(action);
    if (input_blocked_) {
        action = WaitFor(Stream::kInput, true, false, -1);
        waited_ = Waited::kInputBlocked;
        return true;
    }
    action = Do(Action::Kind::kRead);
    action.stream = Stream::kInput;
    action.into = input_.room();
    action.size = InputBuffer::kSize;
    return true;
}

// The user's next line, edited here; signals that end or stop the program
// are taken first, the answers still due read before.
bool Session::LineStep(Action& action) {
    if (in_background_) {
        action = Do(Action::Kind::kReadStopped);
        action.stream = Stream::kTerminal;
        return true;
    }
    std::size_t length = 0;
    switch (talk_.TakeLine(input_.room(), InputBuffer::kSize, length)) {
        case Conversation::Taken::kLine:
        case Conversation::Taken::kEnd: Filled(static_cast<long>(length)); return false;
        case Conversation::Taken::kFlush: return false;
        case Conversation::Taken::kRead: break;
    }
    action = WaitFor(Stream::kTerminal, true, false, -1);
    waited_ = Waited::kLine;
    reading_ = Conversation::Reading::kLine;
    return true;
}

// The read is over: the input holds what it read, or has ended.
void Session::Filled(long size) {
    input_.Filled(size);
    if (talk_.edits()) typed_after_prompt_ = !talk_.line_typed_before();
    step_ = Step::kDone;
}

void Session::Report(const Outcome& outcome) {
    switch (last_.kind) {
        case Action::Kind::kWrite: Wrote(outcome); break;
        case Action::Kind::kWait: WaitedFor(outcome); break;
        case Action::Kind::kRead:
            if (last_.stream == Stream::kTerminal) {
                ReadTerminal(outcome);
            } else {
                ReadInput(outcome);
            }
            break;
        case Action::Kind::kReadStopped:
            if (outcome.result < 0) read_error_ = outcome.error != 0 ? outcome.error : EIO;
            Filled(outcome.result);
            break;
        case Action::Kind::kConvert: Converted(outcome); break;
        case Action::Kind::kSetAdvance: advance_due_ = false; break;
        case Action::Kind::kTakeNoted:
            held_ = false;
            taking_ = Taking::kForeground;
            break;
        case Action::Kind::kInForeground: taking_ = outcome.yes ? Taking::kQuiet : Taking::kStopped; break;
        case Action::Kind::kStopToRead:
            taking_ = outcome.yes ? Taking::kForeground : Taking::kNone;
            in_background_ = !outcome.yes;  // its reads fail as the kernel fails them
            break;
        case Action::Kind::kQuiet:
        case Action::Kind::kHandOver:
            if (taking_ != Taking::kQuiet) break;  // for the question, or the choice made
            // Back from a stop: what has come meanwhile is read at once.
            taking_ = Taking::kNone;
            talk_.Resumed();
            StartAwait();
            break;
        case Action::Kind::kDone:
        case Action::Kind::kSignal:
        case Action::Kind::kRelease: break;
    }
}

void Session::Wrote(const Outcome& outcome) {
    writable_ = false;
    if (outcome.result < 0 && outcome.error == EINTR) return;
    if (outcome.result < 0 && WouldBlock(outcome.error)) {
        // A stream that its parent left non-blocking (as event loops do) is
        // not ready yet: waited for, rather than change a mode that others share.
        output_blocked_ = true;
        return;
    }
    if (outcome.result <= 0) {
        write_error_ = outcome.error != 0 ? outcome.error : EIO;
        return;
    }
    const auto written = static_cast<std::size_t>(outcome.result);
    switch (source_) {
        case Source::kOutbox: talk_.outbox().Drop(written); break;
        case Source::kPiece: piece_written_ += written; break;
        case Source::kRaw: emitted_ += written; break;
    }
}

void Session::WaitedFor(const Outcome& outcome) {
    const bool interrupted = outcome.result < 0 && outcome.error == EINTR;
    const bool failed = outcome.result < 0 && !interrupted;
    switch (waited_) {
        case Waited::kWritable:
            if (outcome.output_ready || failed || (outcome.hung_up && !outcome.input_ready)) {
                writable_ = true;  // or the write says why not
            } else if (outcome.input_ready) {
                read_due_ = true;
                reading_ = Conversation::Reading::kMeanwhile;
                hung_up_ = false;
            } else if (noted_) {
                held_ = true;  // nothing can be written: the signal is taken
            }
            break;
        case Waited::kOutputBlocked:
            if (!interrupted) output_blocked_ = false;
            break;
        case Waited::kAnswers:
        case Waited::kLine:
            if (outcome.input_ready || outcome.hung_up) {
                read_due_ = true;
                hung_up_ = outcome.hung_up;
            } else if (failed && waited_ == Waited::kLine) {
                read_error_ = outcome.error;
                Filled(-1);
            } else if (!interrupted) {
                awaiting_ = false;  // the patience is over, or the wait failed
            }
            break;
        case Waited::kProbe:
            if (!outcome.input_ready) typed_after_prompt_ = true;
            break;
        case Waited::kInputBlocked:
            if (!interrupted) input_blocked_ = false;
            break;
    }
}

// Bytes from the terminal: answers taken, keys kept. A read of nothing
// after a wait said there was something is a hang-up, unless a flush
// emptied the terminal meanwhile.
void Session::ReadTerminal(const Outcome& outcome) {
    read_due_ = false;
    if (outcome.result > 0) {
        talk_.Received(now_, keys_, static_cast<std::size_t>(outcome.result), reading_);
        return;
    }
    const bool nothing = outcome.result < 0 ? outcome.error == EINTR || WouldBlock(outcome.error) : !hung_up_;
    if (nothing) return;
    if (waited_ == Waited::kAnswers) {
        awaiting_ = false;
    } else if (waited_ == Waited::kLine) {
        if (outcome.result < 0) read_error_ = outcome.error;
        Filled(outcome.result < 0 ? -1 : 0);
    } else {
        writable_ = true;  // the write says how
    }
}

void Session::ReadInput(const Outcome& outcome) {
    if (outcome.result >= 0) return Filled(outcome.result);
    if (outcome.error == EINTR) return;
    if (WouldBlock(outcome.error)) {
        input_blocked_ = true;
        return;
    }
    read_error_ = outcome.error != 0 ? outcome.error : EIO;
    Filled(-1);
}

// The piece goes out; where it stopped at a square, the square waits for
// the block's advance.
void Session::Converted(const Outcome& outcome) {
    if (outcome.taken < last_.size) at_square_ = AtSquare::kToAsk;
    talk_.Output(piece_, outcome.made);
    piece_size_ = outcome.made;
    piece_written_ = 0;
    emitted_ += outcome.taken;
}
