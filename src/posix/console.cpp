// POSIX: standard output is the screen and standard input the keyboard. A
// terminal gets the text in its own charset, with each filled square as
// wide as the terminal itself measures it, and `color` becomes escape
// sequences; files and pipes get the bytes unchanged.
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "console/buffers.h"
#include "posix/terminal/collect.h"
#include "posix/colours.h"
#include "console/common.h"
#include "console/console.h"
#include "posix/terminal/replies.h"
#include "posix/terminal/talk.h"
#include "posix/gbk-to-terminal.h"

namespace {

// Keys typed before the prompt came out were shown before it, Enter
// included, so the prompt's line has no end of its own: it is ended before
// whatever follows, as the terminal does for keys typed after it.
struct PromptLine {
    bool keyboard = false;            // standard input is a terminal too
    char last_written = '\n';         // the last byte handed to the console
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
    TerminalReplies replies;
    bool advance_due = false;  // the block's advance is still to come from the terminal (talk-posix.h)
    WindowColours window_colours = WindowColours::kAsAnswered;
    int read_error = 0, write_error = 0;
    PromptLine prompt;
};
Console state;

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

// After a failed write, the rest of the output is dropped.
void WriteAll(const char* bytes, std::size_t size) {
    while (size > 0 && state.write_error == 0) {
        if (state.terminal_output) talk::UntilWritable();
        errno = 0;
        const ssize_t written = write(STDOUT_FILENO, bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
        } else if (WouldBlock(errno)) {
            AwaitReady(STDOUT_FILENO, POLLOUT);
        } else if (errno != EINTR) {
            state.write_error = errno != 0 ? errno : EIO;
        }
    }
}

// For what must go out at once, not through the buffer.
int WriteNow(void* /*context*/, const char* bytes, std::size_t size) {
    WriteAll(bytes, size);
    return state.write_error;
}

// The question goes out with the first output, in the same write.
void Show(const char* bytes, std::size_t size) {
    if (!state.converting) return WriteAll(bytes, size);
    for (std::size_t done = 0; done < size; done += GbkToTerminal::kMaxInput) {
        char out[kQuestionSize + GbkToTerminal::kMaxOutput];
        const std::size_t asked = talk::TakeQuestion(out);
        const std::size_t piece = size - done < GbkToTerminal::kMaxInput ? size - done : GbkToTerminal::kMaxInput;
        const std::size_t converted = state.converter.Convert(bytes + done, piece, out + asked);
        talk::Output(out + asked, converted);
        WriteAll(out, asked + converted);
    }
}

// One read of standard input, waited for if it is not ready.
long ReadOnce(char* buffer, std::size_t size) {
    for (;;) {
        errno = 0;
        const ssize_t got = read(STDIN_FILENO, buffer, size);
        if (got >= 0) return got;
        if (WouldBlock(errno)) {
            AwaitReady(STDIN_FILENO, POLLIN);
        } else if (errno != EINTR) {
            state.read_error = errno != 0 ? errno : EIO;
            return got;
        }
    }
}

// The user's next line, edited here: keys typed after the prompt.
long ReadLine(char* buffer, std::size_t size) {
    const long got = talk::ReadLine(buffer, size);
    state.prompt.typed_after_prompt = !talk::LineTypedBefore();
    if (got < 0) state.read_error = errno != 0 ? errno : EIO;
    return got;
}

// Once output has failed, nothing more can be shown, so there is nothing
// left to read for: the input counts as ended.
long Read(char* buffer, std::size_t size) {
    if (talk::EditsKeys()) {
        state.output.Drain(Show);
        return state.write_error != 0 ? 0 : ReadLine(buffer, size);
    }
    if (state.prompt.keyboard && !Readable(STDIN_FILENO)) state.prompt.typed_after_prompt = true;
    if (state.interactive) state.output.Drain(Show);
    if (state.write_error != 0) return 0;
    return ReadOnce(buffer, size);
}

// Ends the prompt's line before `text` if the keys taken since the prompt
// were all typed before it (PromptLine). Only at a keyboard.
void EndThePromptsLine(const char* text) {
    PromptLine& prompt = state.prompt;
    const bool unended = prompt.read_since_written && !prompt.typed_after_prompt && prompt.last_written != '\n';
    prompt.read_since_written = prompt.typed_after_prompt = false;
    if (unended && text[0] != '\n') state.output.Append("\n", Show);
    if (text[0] != '\0') prompt.last_written = text[std::strlen(text) - 1];
}

// How wide the terminal draws the full block decides how each filled
// square is written, and its colours how `color` is carried out. Both are
// asked with the first output; the colours only if the answers are used.
void AskTerminal() {
    char block[GbkToTerminal::kMaxEncoded];
    const std::size_t block_size = state.converter.Block(block);  // 0 if the charset lacks it: "??" anyway
    const bool ask_colours = state.window_colours == WindowColours::kAsAnswered;
    if (block_size == 0 && !ask_colours) return;
    state.advance_due =
        talk::Begin(Measurement{block, block_size, ask_colours}, Writer{WriteNow, nullptr}, state.replies);
}

// A filled square is about to be written: how wide the terminal draws it
// is needed now.
void MeasureBefore(const char* text) {
    if (!state.advance_due || !GbkToTerminal::HasFilled(text)) return;
    state.converter.SetBlockAdvance(talk::Advance());
    state.advance_due = false;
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
    state.terminal_output = isatty(STDOUT_FILENO) != 0;
    state.interactive = state.terminal_output || isatty(STDIN_FILENO) != 0;
    if (!state.terminal_output) return;
    state.prompt.keyboard = isatty(STDIN_FILENO) != 0;
    const char* term = std::getenv("TERM");
    state.dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
    state.window_colours = WindowColoursOf(term);
    (void)std::setlocale(LC_CTYPE, "");  // if it fails, the C locale stands, taken for UTF-8
    // If the C library cannot convert, the bytes go out as they are.
    state.converting = state.converter.Open(nl_langinfo(CODESET));
    // The keys come in the same charset: no byte of a character is an answer's.
    const KeyCharset keys = state.converter.Gbk() ? KeyCharset::kGbk : KeyCharset::kOther;
    state.replies.SetKeys(state.converter.Utf8() ? KeyCharset::kUtf8 : keys);
    if (state.converting && !state.dumb) AskTerminal();
}

void console::Write(const char* text) {
    MeasureBefore(text);
    if (state.prompt.keyboard) EndThePromptsLine(text);
    state.output.Append(text, Show);
}

int console::ReadChar() {
    if (state.write_error != 0) return kEndOfInput;
    state.prompt.read_since_written = true;
    return state.input.Next(Read);
}

int console::ReadError() { return state.read_error; }

// No shell is needed: the only command, `color`, becomes escape sequences,
// which follow the pending text in order.
int console::RunCommand(const char* command_line) {
    char sequences[kColourSequencesSize];
    talk::Await();  // for the colours, if the terminal is asked
    const TerminalColours colours{state.replies.colours(), HasTrueColour(), state.window_colours};
    if (!state.terminal_output || state.dumb || !ColourSequences(command_line, colours, sequences)) return 1;
    Write(sequences);
    return 0;
}

int console::Print(const char* text, bool error) { return PrintToStream(text, error ? stderr : stdout); }

int console::Close() {
    state.output.Drain(Show);
    talk::End();
    return state.write_error;
}
