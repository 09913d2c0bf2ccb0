// Runs the program in a real pseudo-terminal, as a user at a terminal would.
// The test plays the terminal: it answers the program's questions, late or
// never if it likes, keeps track of where its cursor is, and types.
#ifndef CHESSBOARD_TESTS_RUN_IN_TERMINAL_H
#define CHESSBOARD_TESTS_RUN_IN_TERMINAL_H

#include <chrono>
#include <string>
#include <vector>

// How the played terminal draws and answers. It answers cursor position
// requests (ESC [ 6 n), requests for its attributes (ESC [ c) and the
// colour questions it is given answers for,
// and, like xterm, holds its cursor in the last column until the next
// character.
struct PlayedTerminal {
    std::string block = "█";  // the full block in the terminal's charset
    int block_columns = 1;    // how far the cursor moves for it: 2, 1 or 0
    bool answers = true;      // false: it never answers
    bool answers_cursor = true, answers_attributes = true;
    std::string after_attributes;  // keys typed right behind the attributes answer, in the same write
    // How answers are written: with ESC, or in 8-bit form (CSI 0x9B, OSC
    // 0x9D, ST 0x9C), raw or as UTF-8, as xterm writes them after S8C1T.
    enum class Form { kSevenBit, kEightBit, kEightBitUtf8 } form = Form::kSevenBit;
    std::string left_over;  // an earlier program's answers, arriving as the first question comes
    // How long every answer takes to come, as over a slow link; and how
    // much longer the colour answers take, as GNU screen passes on the
    // outer terminal's after its own.
    int answers_after_ms = 0, colours_after_ms = 0;
    std::vector<std::string> reports;     // answers to the position requests, in place of the cursor's
    int columns = 80;                     // of the window, which has 24 rows
    bool tells_window = true;             // false: its size reads 0 × 0, as some terminals leave it
    int start_row = 1, start_column = 1;  // where the cursor stands when the program starts
    // Answers to colour questions (OSC 10 ; ?, OSC 4 ; 12 ; ? ...): the
    // question's number ("10", "4;12") and the colour; other questions go
    // unanswered. Each answer ends with ST, or with a bare ESC.
    std::vector<std::pair<std::string, std::string>> colours;
    bool bare_escape_ends_strings = false;
};

// Where standard output goes: the played terminal, a pipe, or another
// terminal, which is not played: it shows nothing and answers nothing.
enum class Output { kTerminal, kPipe, kOtherTerminal };

// Keys typed, or a signal sent, a while after the first question.
struct WhenAsked {
    int after_ms = 0;
    std::string keys;
    int signal = 0;  // SIGINT is typed as Ctrl-C, SIGTSTP as Ctrl-Z, the others sent
};

struct TerminalRun {
    std::vector<std::string> environment;  // NAME=VALUE, in place of this process's locale and TERM
    std::string keys;                      // typed once the prompt has come out and every answer is given
    bool keys_before_answers = false;      // typed once the prompt has come out, the answers still to come
    std::string prompt = "Input 1-6:";     // what the keys wait for
    Output output = Output::kTerminal;     // where standard output goes
    std::string stdin_path;                // standard input from this file, not the terminal
    bool stdin_closed = false;             // no standard input at all (`chessboard <&-`)
    bool stdin_from_cat = false;           // a pipe from cat, which reads the terminal (`cat | chessboard`)
    std::string typed_ahead;               // typed before the program starts
    bool typed_ahead_unedited = false;     // while a shell had line editing and echo off
    bool typed_ahead_unsignalled = false;  // while the terminal sent no signals, as once made quiet
    bool not_editing_lines = false;        // the user's terminal was not editing lines (stty -icanon)
    bool echo_off = false;                 // the user's terminal had echo off (stty -echo)
    std::string typed_when_asked;          // typed as soon as the first question comes
    int signal_when_asked = 0;             // sent then too: SIGINT typed as Ctrl-C, SIGTSTP as Ctrl-Z
    std::vector<WhenAsked> later;          // and these, in their time
    bool events_at_prompt = false;         // the three above come once the first prompt is out instead
    // Once the prompt is out and the answers given, the terminal's output
    // held as Ctrl-S holds it, the keys typed, and this signal sent once
    // the program waits to write their echo: it comes while output waits.
    int signal_while_held = 0;
    // Typed after the keys, each once the program waits for its output
    // alone, in poll or write, reading no key (or once it has ended or the
    // patience has run out): keys behind Ctrl-S, then Ctrl-Q, say.
    std::vector<std::string> typed_when_output_waits;
    // The terminal's output held from the start, as Ctrl-S holds it, and
    // this signal sent once the program waits for its first output to go
    // out (having made the terminal quiet where its keys are the input).
    // Nothing comes out.
    int signal_held_from_start = 0;
    bool background = false;     // started as a background job (`chessboard &`), then fg
    bool bg_after_stop = false;  // let go on in the background (bg) at the first stop, then fg
    // At the first stop the window is closed: the terminal hangs up, the
    // shell ends with it, and the stopped job, orphaned, is let go on by
    // the kernel. Nothing is read from the terminal after that; the
    // status and the processor time are the program's own.
    bool window_closed_when_stopped = false;
    std::string shell;  // run as `sh -c SHELL chessboard`: "$0" is the program
    PlayedTerminal terminal;
};

struct TerminalSession {
    std::string screen;  // every byte the terminal received, echo included
    // What the terminal shows, as text: the lines from the one the program
    // started on, each ended by "\n" but the cursor's. The colours set are
    // apart, in `colours`: the sequences that set them, in their order.
    std::string drawn, colours;
    int questions = 0;                     // how many questions came, of any kind
    int colour_questions = 0;              // of them, about colours
    std::string piped;                     // standard output, where it is a pipe or the other terminal
    bool other_settings_restored = false;  // the other terminal's settings are as they were
    int status = -1;                       // exit status; -1 when the program did not exit
    int signal = 0;                        // the signal that ended the program, or 0
    bool stopped = false;                  // it stopped (and was then let go on, as by fg)
    bool echo_while_stopped = false;
    std::string stops;                          // each stop: 'E' where echo was on meanwhile, 'e' where off
    bool settings_restored = false;             // the terminal's settings are as they were before the program
    std::string left_for_shell;                 // what the terminal sent that nobody read, once every answer is given
    std::vector<int> line_widths;               // how many columns each finished line took
    std::chrono::milliseconds until_prompt{0};  // from the start until the prompt came out
    std::chrono::milliseconds until_end{0};     // from the start until the program ended
    std::chrono::milliseconds cpu{0};           // the processor time the program took
};

// Writes all of `bytes` to `fd`, or throws.
void WriteAll(int fd, const std::string& bytes);

// `text` as `drawn` shows it: no blanks at the end of a line, which nobody
// sees.
std::string WithoutTrailingBlanks(const std::string& text);

// `bytes` as a failure may print them: line ends kept, printable ASCII and
// UTF-8 text from U+00A0 up as they are, every other byte as \xHH. So
// nothing the program wrote (a question, a colour, a C1 control) reaches
// the developer's terminal as itself.
std::string Visible(const std::string& bytes);

// Starts the program in a new terminal, waits until the prompt has come
// out, types the keys and reads until the program ends.
TerminalSession RunInTerminal(const TerminalRun& run);
inline TerminalSession RunInTerminal(const std::vector<std::string>& environment,
                                     const std::string& keys,
                                     Output output = Output::kTerminal) {
    TerminalRun run;
    run.environment = environment;
    run.keys = keys;
    run.output = output;
    return RunInTerminal(run);
}

// Whether a run may close the window under a stopped job: the test must
// wait for the orphaned job itself, and Linux alone can be asked for that.
bool OrphansCanBeWaitedFor();

#endif
