// POSIX: standard output is the screen and standard input the keyboard. A
// terminal gets the text in its own charset, with each filled square as
// wide as the terminal itself measures it, and `color` becomes escape
// sequences; files and pipes get the bytes unchanged.
//
// This file is the shell of system calls around the conversation with the
// terminal (terminal/conversation.h), which decides: it polls with the
// conversation's deadline, reads a byte at a time from one reader (so that
// the keys after the lines taken stay for the shell), writes what it is
// told, sends the signals its keys send, and sets the terminal's settings
// (terminal/settings.h).
#include "console/console.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "console/buffers.h"
#include "console/common.h"
#include "posix/channel.h"
#include "posix/gbk-to-terminal.h"
#include "posix/settings.h"
#include "posix/terminal/colours.h"
#include "posix/terminal/conversation.h"

namespace {

// Keys typed before the prompt came out were shown before it, Enter
// included, so the prompt's line has no end of its own: it is ended before
// whatever follows, as the terminal does for keys typed after it.
struct PromptLine {
    bool keyboard = false;            // standard input is a terminal too
    bool line_begun = false;          // the last byte handed to the console ended no line
    bool read_since_written = false;  // input taken since then
    bool typed_after_prompt = false;  // and some of it typed once the prompt was out
};

// All that the console keeps.
struct Console {
    OutputBuffer output;
    InputBuffer input;
    bool terminal_output = false;
    bool interactive = false;  // either end is a terminal: show the output before each wait
    bool dumb = false;         // TERM=dumb: no escape sequences
    bool converting = false;   // text goes through the converter
    GbkToTerminal converter;
    Conversation talk;
    TerminalSettings settings;
    int channel = 0;  // where the terminal answers, while it is asked
    WindowColours window_colours = WindowColours::kAsAnswered;
    int read_error = 0, write_error = 0;
    PromptLine prompt;
    bool in_background = false;  // left in the background of its terminal, with nothing to stop it
};
Console state;

Milliseconds Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<Milliseconds>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The common convention of terminals that take 24-bit colours.
bool HasTrueColour() {
    const char* colorterm = std::getenv("COLORTERM");
    return colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
}

// A stream that its parent left non-blocking (as event loops do) is not
// ready yet: wait for it rather than change a mode that others share.
bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

void AwaitReady(int fd, short events) {
    pollfd stream{fd, events, 0};
    while (poll(&stream, 1, -1) < 0 && errno == EINTR) {
    }
}

void UntilWritable(Console& console);

// After a failed write, the rest of the output is dropped.
void WriteAll(Console& console, const char* bytes, std::size_t size) {
    while (size > 0 && console.write_error == 0) {
        if (console.terminal_output) UntilWritable(console);
        errno = 0;
        const ssize_t written = write(STDOUT_FILENO, bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
        } else if (WouldBlock(errno)) {
            AwaitReady(STDOUT_FILENO, POLLOUT);
        } else if (errno != EINTR) {
            console.write_error = errno != 0 ? errno : EIO;
        }
    }
}

// A signal key acts as the terminal makes it act: on the whole job, and,
// where Ctrl-S holds the output (IXON), letting it go on. The program stops
// the output once more itself, so that it is the program's to start.
void SendSignal(const Console& console, int signal) {
    if ((TerminalSettings::saved().c_iflag & IXON) != 0) {
        (void)tcflow(console.channel, TCOOFF);
        (void)tcflow(console.channel, TCOON);
    }
    (void)kill(0, signal);
}

// Does what the conversation has decided: the signals its keys send, then
// what it writes to the terminal.
void Flush(Console& console) {
    int signals[Conversation::kMaxSignals];
    const int count = console.talk.TakeSignals(signals);
    for (int at = 0; at < count; ++at) SendSignal(console, signals[at]);
    char piece[4096];
    while (console.talk.outbox().size() > 0) {
        const std::size_t size = console.talk.outbox().TakeFront(piece, sizeof piece);
        WriteAll(console, piece, size);
    }
}

// What came of waiting for the terminal and reading it.
enum class Heard { kByte, kNothing, kTimedOut, kHungUp, kFailed };

// Waits up to `timeout` milliseconds (-1: no limit) for the terminal, and
// hands one byte of it to the conversation, or all that waits where the
// conversation takes it so. A read of nothing after a poll said there was
// something is a hang-up, unless a flush emptied the terminal meanwhile; a
// signal interrupts the wait, to be taken by the caller.
Heard Hear(Console& console, int timeout, Conversation::Reading reading) {
    pollfd terminal{console.channel, POLLIN, 0};
    const int ready = poll(&terminal, 1, timeout);
    if (ready == 0) return Heard::kTimedOut;
    if (ready < 0) return errno == EINTR ? Heard::kNothing : Heard::kFailed;
    char bytes[256];
    const std::size_t want =
        console.talk.TakesAllThatWaits() ? std::clamp<std::size_t>(Waiting(console.channel), 1, sizeof bytes) : 1;
    errno = 0;
    const ssize_t got = read(console.channel, bytes, want);
    if (got > 0) {
        console.talk.Received(Now(), bytes, static_cast<std::size_t>(got), reading);
        Flush(console);
        return Heard::kByte;
    }
    if (got == 0) return (terminal.revents & POLLHUP) != 0 ? Heard::kHungUp : Heard::kNothing;
    return errno == EINTR || WouldBlock(errno) ? Heard::kNothing : Heard::kFailed;
}

// Reads the terminal while the answers still due may come; the keys typed
// meanwhile are kept. Signals do not end it.
void AwaitAnswers(Console& console) {
    console.talk.AwaitBegins();
    for (Milliseconds left = console.talk.AwaitFor(Now()); left >= 0; left = console.talk.AwaitFor(Now())) {
        const Heard heard = Hear(console, static_cast<int>(left), Conversation::Reading::kMeanwhile);
        if (heard != Heard::kByte && heard != Heard::kNothing) return;
    }
}

// A signal noted meanwhile, taken with the answers in and the terminal as
// it was: an ending one ends the program here. After a stop, the terminal
// is quiet again once the program is back in the foreground, and the
// prompt's line is shown anew.
void TakeSignal(Console& console) {
    if (TerminalSettings::Noted() == 0) return;
    Flush(console);
    AwaitAnswers(console);
    TerminalSettings::TakeNoted();
    while (!InForeground(console.channel)) {
        if (TerminalSettings::StopAsABackgroundRead()) continue;
        console.in_background = true;  // nothing stops it: its reads fail as the kernel fails them
        return;
    }
    console.settings.Quiet();
    console.talk.Resumed();
    Flush(console);
}

// While Ctrl-S holds the terminal's output, a signal sent is taken, once
// nothing can be written; and where the terminal is the input, its keys
// are read, so that a signal key still acts (and lets the output go on).
void UntilWritable(Console& console) {
    if (!console.talk.active()) return;
    // The keys are read only where they are the program's input.
    const nfds_t streams_polled = console.talk.edits() ? 2 : 1;
    for (;;) {
        pollfd streams[2] = {{STDOUT_FILENO, POLLOUT, 0}, {console.channel, POLLIN, 0}};
        const int ready = poll(streams, streams_polled, TerminalSettings::Noted() != 0 ? 0 : -1);
        if (ready < 0 && errno != EINTR) return;
        if (ready > 0 && (streams[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) return;
        if (ready <= 0) {
            TakeSignal(console);  // a stop comes back here; an ending signal does not
            continue;
        }
        if ((streams[1].revents & POLLIN) == 0) return;  // hung up: the write says how
        if (Hear(console, 0, Conversation::Reading::kMeanwhile) != Heard::kByte) return;
        TakeSignal(console);  // a signal key's, before the output it cut short goes on
    }
}

// Waits for the answers still due, the question sent first if it has not
// gone out; a signal noted meanwhile is taken then.
void Await(Console& console) {
    if (!console.talk.active()) return;
    console.talk.Ask(Now());
    Flush(console);
    AwaitAnswers(console);
    if (console.talk.edits()) TakeSignal(console);
}

// A read of the terminal in whose background the program is, with nothing
// to stop it (SIGTTIN ignored, or its process group orphaned): as the
// kernel's read, it fails (EIO), or, where the terminal has hung up, ends.
long ReadInBackground(const Console& console) {
    char byte = 0;
    const ssize_t got = read(console.channel, &byte, 1);
    if (got > 0) errno = EIO;  // the kernel hands no key to such a read
    return got == 0 ? 0 : -1;
}

// The user's next line, edited here; 0 at an end of input, -1 on an error
// (errno). Signals that end or stop the program are taken here, the
// answers still due read first.
long ReadLine(Console& console, char* buffer, std::size_t size) {
    for (;;) {
        TakeSignal(console);
        if (console.in_background) return ReadInBackground(console);
        std::size_t length = 0;
        const Conversation::Next next = console.talk.TakeLine(buffer, size, length);
        Flush(console);
        if (next == Conversation::Next::kLine || next == Conversation::Next::kEnd) return static_cast<long>(length);
        if (next == Conversation::Next::kFlush || TerminalSettings::Noted() != 0) continue;
        const Heard heard = Hear(console, -1, Conversation::Reading::kLine);
        if (heard == Heard::kHungUp) return 0;
        if (heard == Heard::kFailed) return -1;
    }
}

// Begins the conversation, if the terminal on standard output can be
// asked: standard input is that terminal, or it is the controlling
// terminal; and the program runs in the foreground. Keys typed before,
// which the terminal has edited and shown already, stay in it until the
// menu reads them. False, with nothing changed, where it cannot be asked.
bool Begin(Console& console, const Measurement& what) {
    winsize window{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0) window = winsize{};
    bool is_input = false;
    const int channel = AnswerChannel(is_input);
    if (channel < 0) return false;
    // Keys waiting in a terminal that is not the input are another
    // program's (the shell's): the answers would queue behind them, and
    // reading up to the answers would take them. Such a terminal is not asked.
    if (!is_input && Waiting(channel) > 0) {
        close(channel);
        return false;
    }
    if (!TerminalSettings::Save(channel) ||
        !console.talk.Begin(Opening{TerminalSettings::saved(), WindowSize{window.ws_row, window.ws_col}, is_input},
                            what)) {
        if (!is_input) close(channel);
        return false;
    }
    console.channel = channel;
    TypedAhead typed{0, 0};
    if (is_input) typed.in_lines = Waiting(channel);  // while the terminal edits lines: whole lines alone
    console.settings.Quiet();
    if (is_input) typed.waiting = Waiting(channel);  // the begun line too
    console.talk.Typed(typed);
    return true;
}

// Ends the conversation: the answers still due awaited (none if the
// question never went out), then the terminal's settings back as they
// were, and a signal noted meanwhile taken.
void End(Console& console) {
    if (!console.talk.active()) return;
    const bool edits = console.talk.edits();
    AwaitAnswers(console);
    if (edits) TakeSignal(console);
    console.talk.End();
    console.settings.Release();
    if (!edits) close(console.channel);
}

// The question goes out with the first output, in the same write. A signal
// noted before anything was shown is taken before it. How wide the terminal
// draws the full block is needed before the first filled square, where
// the converter stops until it is known; what came before the square goes
// out with it, unless the question is in the same write and must go first.
void Emit(Console& console, const char* bytes, std::size_t size) {
    if (!console.converting) return WriteAll(console, bytes, size);
    for (std::size_t done = 0; done < size;) {
        char out[kQuestionSize + GbkToTerminal::kMaxOutput];
        if (console.talk.question_ready() && TerminalSettings::Noted() != 0) TakeSignal(console);
        const std::size_t asked = console.talk.TakeQuestion(out, Now());
        const std::size_t piece = size - done < GbkToTerminal::kMaxInput ? size - done : GbkToTerminal::kMaxInput;
        GbkToTerminal::Converted converted = console.converter.Convert(bytes + done, piece, out + asked);
        if (converted.taken < piece && asked == 0) {
            Await(console);
            console.converter.SetBlockAdvance(console.talk.advance());
            const GbkToTerminal::Converted rest = console.converter.Convert(
                bytes + done + converted.taken, piece - converted.taken, out + converted.length);
            converted = GbkToTerminal::Converted{converted.taken + rest.taken, converted.length + rest.length};
        }
        console.talk.Output(out + asked, converted.length);
        WriteAll(console, out, asked + converted.length);
        done += converted.taken;
    }
}

// Emits what the output buffer holds.
void EmitPending(Console& console) {
    Emit(console, console.output.bytes(), console.output.size());
    console.output.Clear();
}

// Hands `text` to the output buffer, which is shown whenever it is full.
void Queue(Console& console, const char* text) {
    for (const char* rest = console.output.Append(text); *rest != '\0'; rest = console.output.Append(rest)) {
        EmitPending(console);
    }
}

bool Readable(int fd) {
    pollfd stream{fd, POLLIN, 0};
    return poll(&stream, 1, 0) > 0 && (stream.revents & POLLIN) != 0;
}

// One read of standard input, waited for if it is not ready.
long ReadOnce(Console& console, char* buffer, std::size_t size) {
    for (;;) {
        errno = 0;
        const ssize_t got = read(STDIN_FILENO, buffer, size);
        if (got >= 0) return got;
        if (WouldBlock(errno)) {
            AwaitReady(STDIN_FILENO, POLLIN);
        } else if (errno != EINTR) {
            console.read_error = errno != 0 ? errno : EIO;
            return got;
        }
    }
}

// Once output has failed, nothing more can be shown, so there is nothing
// left to read for: the input counts as ended.
long Read(Console& console, char* buffer, std::size_t size) {
    if (console.talk.edits()) {
        EmitPending(console);
        if (console.write_error != 0) return 0;
        const long got = ReadLine(console, buffer, size);
        console.prompt.typed_after_prompt = !console.talk.line_typed_before();
        if (got < 0) console.read_error = errno != 0 ? errno : EIO;
        return got;
    }
    if (console.prompt.keyboard && !Readable(STDIN_FILENO)) console.prompt.typed_after_prompt = true;
    if (console.interactive) EmitPending(console);
    if (console.write_error != 0) return 0;
    return ReadOnce(console, buffer, size);
}

// Ends the prompt's line before `text` if the keys taken since the prompt
// were all typed before it (PromptLine). Only at a keyboard.
void EndThePromptsLine(Console& console, const char* text) {
    PromptLine& prompt = console.prompt;
    const bool unended = prompt.read_since_written && !prompt.typed_after_prompt && prompt.line_begun;
    prompt.read_since_written = prompt.typed_after_prompt = false;
    if (unended && text[0] != '\n') Queue(console, "\n");
    if (text[0] != '\0') prompt.line_begun = text[std::strlen(text) - 1] != '\n';
}

// How wide the terminal draws the full block decides how each filled
// square is written, and its colours how `color` is carried out. Both are
// asked with the first output; the colours only if the answers are used.
void AskTerminal(Console& console) {
    char block[GbkToTerminal::kMaxEncoded];
    const std::size_t block_size = console.converter.Block(block);  // 0 if the charset lacks it: "??" anyway
    const bool ask_colours = console.window_colours == WindowColours::kAsAnswered;
    if (block_size == 0 && !ask_colours) return;
    if (Begin(console, Measurement{block, block_size, ask_colours}) && block_size > 0) {
        console.converter.AwaitAdvance();
    }
}

}  // namespace

const char* console::HelpNotes() {
    return Translate(
        "Environment:\n"
        "  LC_ALL, LC_CTYPE, LANG  the locale, whose charset the terminal gets\n"
        "  LC_MESSAGES, LANGUAGE   the language of this help and of messages\n"
        "  TERM                    dumb: no colours, and the terminal is asked\n"
        "                          nothing (neither the block's width nor colours)\n"
        "  COLORTERM               truecolor or 24bit: 24-bit colours\n"
        "  STY, KONSOLE_VERSION    set by GNU screen and Konsole: the text is\n"
        "                          coloured, not the window\n"
        "  TMUX                    set by tmux: the pane is coloured, unasked\n"
        "\n"
        "Full documentation: the manual page (man chessboard) and README.md\n");
}

void console::Open() {
    Console& console = state;
    console.terminal_output = isatty(STDOUT_FILENO) != 0;
    console.interactive = console.terminal_output || isatty(STDIN_FILENO) != 0;
    if (!console.terminal_output) return;
    console.prompt.keyboard = isatty(STDIN_FILENO) != 0;
    const char* term = std::getenv("TERM");
    console.dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
    const TerminalEnvironment environment{
        term, std::getenv("STY") != nullptr, std::getenv("KONSOLE_VERSION") != nullptr, std::getenv("TMUX") != nullptr};
    console.window_colours = WindowColoursOf(environment);
    (void)std::setlocale(LC_CTYPE, "");  // if it fails, the C locale stands, taken for UTF-8
    // If the C library cannot convert, the bytes go out as they are.
    console.converting = console.converter.Open(nl_langinfo(CODESET));
    // The keys come in the same charset: no byte of a character is an answer's.
    const KeyCharset keys = console.converter.Gbk() ? KeyCharset::kGbk : KeyCharset::kOther;
    console.talk.SetKeys(console.converter.Utf8() ? KeyCharset::kUtf8 : keys);
    if (console.converting && !console.dumb) AskTerminal(console);
}

void console::Write(const char* text) {
    if (state.prompt.keyboard) EndThePromptsLine(state, text);
    Queue(state, text);
}

int console::ReadChar() {
    if (state.write_error != 0) return kEndOfInput;
    state.prompt.read_since_written = true;
    if (state.input.NeedsRead()) state.input.Filled(Read(state, state.input.room(), InputBuffer::kSize));
    return state.input.Next();
}

int console::ReadError() { return state.read_error; }

// No shell is needed: the only command, `color`, becomes escape sequences,
// which follow the pending text in order.
int console::RunCommand(const char* command_line) {
    Console& console = state;
    char sequences[kColourSequencesSize];
    Await(console);  // for the colours, if the terminal is asked
    const TerminalColours colours{console.talk.colours(), HasTrueColour(), console.window_colours};
    if (!console.terminal_output || console.dumb || !ColourSequences(command_line, colours, sequences)) return 1;
    Write(sequences);
    return 0;
}

int console::Print(const char* text, bool error) { return PrintToStream(text, error ? stderr : stdout); }

int console::Close() {
    EmitPending(state);
    End(state);
    return state.write_error;
}
