// POSIX: standard output is the screen and standard input the keyboard. A
// terminal gets the text in its own charset, with each filled square as
// wide as the terminal itself measures it, and `color` becomes escape
// sequences; files and pipes get the bytes unchanged.
//
// The console's core (terminal/session.h) keeps all and decides; each call
// here hands it a request and runs the loop (terminal/loop.h) with the
// system calls (system.h). Only the start is the shell's own: what the
// streams and the environment are, and the terminal made quiet.
#include "console/console.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "console/common.h"
#include "posix/channel.h"
#include "posix/system.h"
#include "posix/terminal/session.h"

namespace {

// All that the console keeps: its core, and the system that its shell
// works with.
struct Console {
    Session session;
    PosixSystem system;
};
Console state;

// The common convention of terminals that take 24-bit colours.
bool HasTrueColour() {
    const char* colorterm = std::getenv("COLORTERM");
    return colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
}

// Asks the terminal on standard output how wide it draws the full block,
// and its colours, if the session would ask and the terminal can be: it
// is standard input, or it is the controlling terminal; and the program
// runs in the foreground. Keys typed before, which the terminal has edited
// and shown already, stay in it until the menu reads them.
void AskTerminal(Console& console) {
    char block[GbkToTerminal::kMaxEncoded];
    const std::size_t block_size = console.system.converter.Block(block);
    if (!console.session.Asks(block_size)) return;
    winsize window{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0) window = winsize{};
    bool is_input = false;
    const int channel = AnswerChannel(is_input);
    if (channel < 0) return;
    const std::size_t waiting = Waiting(channel);
    if (!TerminalSettings::Save(channel) ||
        !console.session.Begin(
            Opening{TerminalSettings::saved(), WindowSize{window.ws_row, window.ws_col}, is_input, waiting},
            block,
            block_size)) {
        if (!is_input) close(channel);
        return;
    }
    console.system.channel = channel;
    if (!console.session.QuietAtTheStart()) return;
    // While the terminal edits lines, whole lines alone wait; then the begun line too.
    const std::size_t in_lines = Waiting(channel);
    console.system.settings.Quiet();
    console.session.Typed(TypedAhead{in_lines, Waiting(channel)});
}

}  // namespace

const char* console::HelpNotes() {
    return Translate(
        "Environment:\n"
        "  LC_ALL, LC_CTYPE, LANG  the locale, whose charset the terminal gets\n"
        "  LC_MESSAGES, LANGUAGE   the language of this help and of messages\n"
        "  TERM                    dumb: no colours, and the terminal is asked\n"
        "                          nothing (neither the block's width nor colours);\n"
        "                          eterm-color (Emacs), dvtm: nothing asked either;\n"
        "                          eterm-color, dvtm, linux: light colours in bold\n"
        "  COLORTERM               truecolor or 24bit: 24-bit colours\n"
        "  STY, KONSOLE_VERSION    set by GNU screen and Konsole: the text is\n"
        "                          coloured, not the window\n"
        "  TMUX                    set by tmux: the pane is coloured, unasked\n"
        "  SSH_CONNECTION          set by ssh: the terminal's answers are awaited\n"
        "                          for up to three seconds, not one\n"
        "\n"
        "Full documentation: the manual page (man chessboard) and README.md\n");
}

void console::Open() {
    Console& console = state;
    const bool terminal_output = isatty(STDOUT_FILENO) != 0;
    const bool keyboard = isatty(STDIN_FILENO) != 0;
    if (!terminal_output) {
        console.session.Open(Session::Streams{false, keyboard, false, false, KeyCharset::kOther},
                             TerminalEnvironment{nullptr, false, false, false});
        return;
    }
    TerminalEnvironment environment{std::getenv("TERM"),
                                    std::getenv("STY") != nullptr,
                                    std::getenv("KONSOLE_VERSION") != nullptr,
                                    std::getenv("TMUX") != nullptr};
    const char* const ssh[] = {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY"};  // set by ssh, on its server
    for (const char* name : ssh) {
        if (std::getenv(name) != nullptr) environment.ssh = true;
    }
    (void)std::setlocale(LC_CTYPE, "");  // if it fails, the C locale stands, taken for UTF-8
    GbkToTerminal& converter = console.system.converter;
    // If the C library cannot convert, the bytes go out as they are.
    const bool converting = converter.Open(nl_langinfo(CODESET));
    // The keys come in the same charset: no byte of a character is an answer's.
    const KeyCharset keys = converter.Utf8()  ? KeyCharset::kUtf8
                            : converter.Gbk() ? KeyCharset::kGbk
                                              : KeyCharset::kOther;
    console.session.Open(Session::Streams{true, keyboard, converting, HasTrueColour(), keys}, environment);
    AskTerminal(console);
}

void console::Write(const char* text) {
    state.session.Write(text);
    Run(state.session, state.system);
}

int console::ReadChar() {
    state.session.WantChar();
    Run(state.session, state.system);
    return state.session.Char();
}

int console::ReadError() { return state.session.read_error(); }

void console::StopReading() {
    state.session.StopReading();
    Run(state.session, state.system);
}

// No shell is needed: the only command, `color`, becomes escape sequences,
// which follow the pending text in order.
int console::RunCommand(const char* command_line) {
    state.session.WantColours();  // for the colours, if the terminal is asked
    Run(state.session, state.system);
    char sequences[kColourSequencesSize];
    if (!state.session.ColourSequences(command_line, sequences)) return 1;
    Write(sequences);
    return 0;
}

int console::Print(const char* text, bool error) { return PrintToStream(text, error ? stderr : stdout); }

int console::Close() {
    state.session.WantEnd();
    Run(state.session, state.system);
    return state.session.write_error();
}
