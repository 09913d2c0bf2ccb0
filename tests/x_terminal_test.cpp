// The board in real terminal emulators, as the user sees it: each one runs
// under a virtual X server, the choice is typed with xdotool, and the board
// is found in a screenshot of the window. However the terminal draws the
// full block, the filled squares must stand at the columns of a
// chessboard: every four columns, the odd rows two columns in. And a colour
// colours the window as a console's does.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "await.h"
#include "command_output.h"
#include "named.h"
#include "screenshot.h"
#include "spawn.h"
#include "system_call.h"

namespace {

const int kColumns = 40, kRows = 40;       // of every terminal window here, which has no border
const std::chrono::seconds kPatience{30};  // for the terminal, and the program in it
const std::chrono::seconds kSettling{5};   // for two screenshots in a row to agree
const std::string kLocales = CHESSBOARD_TEST_LOCPATH;

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Whether the process whose number the file `pid_file` holds is waiting
// for keys: blocked in read() on its standard input, or polling one
// stream with no time limit, as it does where it edits the keys itself.
bool WaitsForKeys(const std::string& pid_file) {
    std::string pid = CommandOutput("cat " + pid_file + " 2>/dev/null");
    pid = pid.substr(0, pid.find('\n'));
    return !pid.empty() && (ReadsStandardInput(pid) || PollsWithoutLimit(pid, 1));
}

// One virtual X server for all the terminals: it picks a free display itself.
class XServer : public testing::Environment {
public:
    void SetUp() override {
        int display_pipe[2];
        if (pipe(display_pipe) != 0) return;
        pid_ = Spawn(
            {"Xvfb", "-displayfd", std::to_string(display_pipe[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
            {});
        close(display_pipe[1]);
        char number[16] = {};
        const bool told = pid_ > 0 && read(display_pipe[0], number, sizeof number - 1) > 0;
        close(display_pipe[0]);
        if (told) display_ = ":" + std::to_string(std::atoi(number));
    }
    void TearDown() override {
        if (pid_ > 0) kill(pid_, SIGTERM);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    static const std::string& display() { return display_; }

private:
    pid_t pid_ = -1;
    static std::string display_;
};
std::string XServer::display_;
testing::Environment* const kXServer = testing::AddGlobalTestEnvironment(new XServer);

struct Terminal {
    const char* name;
    const char* locale;
    std::vector<std::string> command;  // up to the command it runs
    int start_column = 1;              // where the program finds the cursor
    bool in_screen = false;            // the program runs in GNU screen inside it
    int runs = 1;                      // of the program, one after the other
    bool in_tmux = false;              // the program runs in tmux inside it

    Terminal& StartingAt(int column) { return start_column = column, *this; }
    Terminal& InScreen() { return in_screen = true, *this; }
    Terminal& InTmux() { return in_tmux = true, *this; }
    Terminal& Runs(int count) { return runs = count, *this; }
};
void PrintTo(const Terminal& row, std::ostream* out) { *out << row.name; }

std::vector<std::string> Xterm(std::vector<std::string> options) {
    std::vector<std::string> command = {"xterm",
                                        "-title",
                                        "chessboard-test",
                                        "-geometry",
                                        "40x40",
                                        "-b",
                                        "0",
                                        "-bw",
                                        "0",
                                        "+sb",
                                        "-bg",
                                        "white",
                                        "-fg",
                                        "black",
                                        "-fa",
                                        "DejaVu Sans Mono",
                                        "-fd",
                                        "WenQuanYi Zen Hei Mono",
                                        "-fs",
                                        "14"};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back("-e");
    return command;
}

std::vector<std::string> Mlterm(std::vector<std::string> options) {
    std::vector<std::string> command = {"mlterm",
                                        "-T",
                                        "chessboard-test",
                                        "-g",
                                        "40x40",
                                        "--border=0",
                                        "--sb=false",
                                        "-b",
                                        "white",
                                        "-f",
                                        "black",
                                        "-w",
                                        "14"};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back("-e");
    return command;
}

// st (Debian: stterm), light grey on black as it comes.
std::vector<std::string> St() {
    return {"stterm", "-t", "chessboard-test", "-g", "40x40", "-f", "DejaVu Sans Mono:pixelsize=14", "-e"};
}

// A folder of the test's own, removed with it.
class TempFolder {
public:
    TempFolder() {
        char folder[] = "/tmp/chessboard-x-XXXXXX";
        if (mkdtemp(folder) != nullptr) path_ = folder;
    }
    ~TempFolder() {
        if (!path_.empty()) CommandSucceeds("rm -rf " + path_);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    bool made() const { return !path_.empty(); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A terminal window under the X server, running `script` (sh, with the
// program as $0, `folder`'s end mark as $1 and the column to start in as
// $2), inside GNU screen or tmux where the terminal says so. The window
// stays open once the script has ended, for a screenshot; everything it
// started ends with it.
class XTerminalWindow {
public:
    XTerminalWindow(const Terminal& terminal, const TempFolder& folder, const std::string& script)
        : terminal_(terminal), folder_(folder) {
        std::vector<std::string> command = terminal.command;
        mkdir((folder / "home").c_str(), 0700);
        // A home of the test's own, for what the terminals keep there.
        std::vector<std::string> environment = {"DISPLAY=" + XServer::display(),
                                                "HOME=" + folder / "home",
                                                "LANG=" + std::string(terminal.locale),
                                                std::string("LC_ALL=") + terminal.locale,
                                                "LOCPATH=" + kLocales,
                                                "TERM=xterm"};
        if (terminal.in_screen) {
            const std::string screens = folder / "screens", screenrc = folder / "screenrc";
            mkdir(screens.c_str(), 0700);
            CommandSucceeds("echo 'startup_message off' >" + screenrc);
            command.insert(command.end(), {"screen", "-S", "chessboard-test", "-c", screenrc});
            environment.push_back("SCREENDIR=" + screens);
        }
        if (terminal.in_tmux)
            command.insert(command.end(), {"tmux", "-u", "-S", folder / "tmux", "-f", "/dev/null", "new-session"});
        command.insert(command.end(),
                       {"sh",
                        "-c",
                        script + "; sleep 600",
                        CHESSBOARD_PROGRAM,
                        folder / "ended",
                        std::to_string(terminal.start_column - 1)});
        pid_ = Spawn(command, environment);
    }
    ~XTerminalWindow() {
        if (terminal_.in_screen) {
            CommandSucceeds("SCREENDIR=" + folder_ / "screens" +
                            " timeout 10 screen -S chessboard-test -X quit >/dev/null 2>&1");
        }
        if (terminal_.in_tmux) {
            CommandSucceeds("timeout 10 tmux -S " + folder_ / "tmux" + " kill-server >/dev/null 2>&1");
        }
        if (pid_ <= 0) return;
        // A terminal that does not end on SIGTERM is killed.
        kill(pid_, SIGTERM);
        if (!Await(kPatience, [this] { return waitpid(pid_, nullptr, WNOHANG) == pid_; })) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    XTerminalWindow(const XTerminalWindow&) = delete;
    XTerminalWindow& operator=(const XTerminalWindow&) = delete;

    bool started() const { return pid_ > 0; }
    bool ended() const { return Exists(folder_ / "ended"); }

    // Waits up to `patience` for the script's end.
    bool AwaitEnd(std::chrono::milliseconds patience) const {
        return Await(patience, [this] { return ended(); });
    }

private:
    const Terminal& terminal_;
    const TempFolder& folder_;
    pid_t pid_ = -1;
};

// Runs the program in `terminal` (as often as it says), types each of
// `keys` and Enter, and once the program has ended takes a screenshot into
// `picture`, whose suffix gives its format. Returns what went wrong, or
// nothing.
std::string RunAndShoot(const Terminal& terminal, const std::string& keys, const std::string& picture) {
    const TempFolder folder;
    if (!folder.made()) return "no folder for the test";
    // Each run of the program leaves its process number in "ended.runN".
    std::string runs;
    for (int run = 1; run <= terminal.runs; ++run) {
        runs += "sh -c 'echo $$ >\"$1\"; exec \"$0\"' \"$0\" \"$1.run" + std::to_string(run) + "\"; ";
    }
    const XTerminalWindow window(terminal, folder, "printf '%*s' \"$2\" ''; " + runs + "touch \"$1\"");
    if (!window.started()) return "the terminal could not be started";
    const std::string xdotool = "DISPLAY=" + XServer::display() + " timeout 30 xdotool ";
    const std::string found = CommandOutput(xdotool + "search --sync --name '^chessboard-test$' | head -n 1");
    const std::string window_id = found.substr(0, found.find('\n'));
    if (window_id.empty()) return "the terminal's window did not appear";
    // Each key once the program waits for it, in the window with the focus.
    for (std::size_t run = 0; run < keys.size(); ++run) {
        const std::string pid_file = folder / "ended.run" + std::to_string(run + 1);
        if (!Await(kPatience, [&] { return WaitsForKeys(pid_file); })) return "the program did not wait for a choice";
        CommandSucceeds(xdotool + "windowfocus --sync " + window_id);
        CommandSucceeds(xdotool + "type " + keys[run]);
        CommandSucceeds(xdotool + "key Return");
    }
    if (!window.AwaitEnd(kPatience)) return "the program did not end";
    // Once the terminal has drawn it all, two screenshots in a row are the same.
    const std::string import =
        "DISPLAY=" + XServer::display() + " timeout 30 import -window " + window_id + " -depth 8 ";
    const std::string previous = folder / "previous" + picture.substr(picture.rfind('.'));
    const auto shoot = [&](const std::string& path) {
        return CommandSucceeds(import + path);
    };
    const bool drawn =
        shoot(previous) && Await(kSettling, [&] {
            return shoot(picture) && CommandOutput("cmp -s " + picture + " " + previous + " && echo same || mv " +
                                                   picture + " " + previous) == "same\n";
        });
    return drawn ? "" : "the screen did not settle, or no screenshot was taken";
}

class XTerminalTest : public testing::TestWithParam<Terminal> {};

// Choice 2 (White) leaves the window's colours: black squares on white.
TEST_P(XTerminalTest, BoardIsSixteenColumnsWithAlignedSquares) {
    const Terminal& terminal = GetParam();
    ASSERT_FALSE(XServer::display().empty()) << "Xvfb did not start";
    if (std::string(terminal.locale) != "C.UTF-8" && kLocales.empty()) GTEST_SKIP() << CHESSBOARD_NO_LOCALES;
    const TempFolder folder;
    const std::string picture = folder / "screen.pgm";
    const std::string failure = RunAndShoot(terminal, "2", picture);
    ASSERT_EQ(failure, "");
    const Image screen = ReadPgm(picture);

    const BoardLayout board = FindBoard(screen);
    ASSERT_TRUE(board.found) << "no chessboard on the screen";
    const double column = static_cast<double>(screen.width) / kColumns;
    EXPECT_NEAR(board.period, 4 * column, 2.0) << "a filled and an empty square should take four columns";
    EXPECT_NEAR(board.odd_row_offset, 2 * column, 2.0) << "odd rows should start two columns in";
}

INSTANTIATE_TEST_SUITE_P(,
                         XTerminalTest,
                         testing::Values(Terminal{"Xterm", "C.UTF-8", Xterm({})},
                                         // East Asian ambiguous-width characters two columns wide
                                         Terminal{"XtermCjkWidth", "zh_CN.UTF-8", Xterm({"-cjk_width"})},
                                         Terminal{"MltermAmbiguousWide", "C.UTF-8", Mlterm({"-a", "2"})},
                                         // GBK through luit, which hands xterm UTF-8
                                         Terminal{"XtermLuitGbk", "zh_CN.GBK", Xterm({"-lc"})},
                                         // The cursor where the block would not fit: xterm holds
                                         // it in the last column.
                                         Terminal{"XtermLastColumn", "C.UTF-8", Xterm({})}.StartingAt(kColumns),
                                         Terminal{"XtermCjkWidthLastTwoColumns", "zh_CN.UTF-8", Xterm({"-cjk_width"})}
                                             .StartingAt(kColumns - 1)),
                         ByName());

// Choice 3 (Blue), as a console gives it: the whole window, the greeting
// drawn before it included, one shade on black, the terminal's own blue
// (xterm and st answer for their colours; tmux takes the colours for its
// pane unasked); or, in GNU screen, which would pass on the background
// alone, the greeting as it was, readable still. A second run, choosing 1
// (Yellow), recolours the first run's text and its own greeting alike.
class XTerminalColourTest : public testing::TestWithParam<Terminal> {};

TEST_P(XTerminalColourTest, GreetingAndBoardInOneShadeOrReadable) {
    const Terminal& terminal = GetParam();
    ASSERT_FALSE(XServer::display().empty()) << "Xvfb did not start";
    const TempFolder folder;
    const std::string picture = folder / "screen.ppm";
    const std::string failure = RunAndShoot(terminal, terminal.runs == 2 ? "31" : "3", picture);
    ASSERT_EQ(failure, "");
    const ColourImage screen = ReadPpm(picture);
    ASSERT_GT(screen.height, 0);
    // Each run takes 16 text rows: the greeting first, the board's first
    // filled square in the first two columns of the 9th.
    const int row = screen.height / kRows;
    const int last_run = 16 * (terminal.runs - 1);
    const Rgb board = screen.At(screen.width / kColumns, (last_run + 8) * row + row / 2);
    EXPECT_GT(terminal.runs == 2 ? board.green : board.blue, board.blue * (terminal.runs - 1) + 80)
        << Describe("board", board) << " should be " << (terminal.runs == 2 ? "yellow" : "blue");
    for (int greeting_row = 0; greeting_row <= last_run; greeting_row += 16) {
        const Rgb background = Background(screen, greeting_row * row, (greeting_row + 1) * row);
        const Rgb greeting = Ink(screen, greeting_row * row, (greeting_row + 1) * row, background);
        SCOPED_TRACE(Describe("greeting", greeting) + " on " + Describe("", background) + " in row " +
                     std::to_string(greeting_row) + ", " + Describe("board", board));
        if (terminal.in_screen) {
            EXPECT_GT(Distance(greeting, background), 150) << "the greeting should stay readable";
        } else {
            EXPECT_LT(Distance(background, Rgb{0, 0, 0}), 40) << "the window should be black";
            EXPECT_LT(Distance(greeting, board), 40) << "the greeting and the board should be one shade";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(,
                         XTerminalColourTest,
                         testing::Values(Terminal{"Xterm", "C.UTF-8", Xterm({})},
                                         Terminal{"St", "C.UTF-8", St()},
                                         Terminal{"ScreenInXterm", "C.UTF-8", Xterm({})}.InScreen(),
                                         Terminal{"XtermSecondRun", "C.UTF-8", Xterm({})}.Runs(2),
                                         Terminal{"TmuxInXterm", "C.UTF-8", Xterm({})}.InTmux()),
                         ByName());

// The program goes on as soon as the terminal's last answer has come, not
// when its patience runs out, in st too, which answers no status request,
// and in tmux, which answers no colour question. The choice (2, whose
// board needs the block's width) comes from a file, so that nothing need
// be typed; the terminal is asked on /dev/tty.
class XTerminalAnswerTest : public testing::TestWithParam<Terminal> {};

TEST_P(XTerminalAnswerTest, ProgramGoesOnOnceTheTerminalHasAnswered) {
    const Terminal& terminal = GetParam();
    ASSERT_FALSE(XServer::display().empty()) << "Xvfb did not start";
    const TempFolder folder;
    ASSERT_TRUE(folder.made());
    const XTerminalWindow window(terminal,
                                 folder,
                                 "printf '2\\n' >\"$1.choice\"; start=$(date +%s%N); \"$0\" <\"$1.choice\"; "
                                 "end=$(date +%s%N); "
                                 "echo $(((end - start) / 1000000)) >\"$1.ms\"; touch \"$1\"");
    ASSERT_TRUE(window.started());
    ASSERT_TRUE(window.AwaitEnd(kPatience)) << "the program did not end";
    const std::string took = CommandOutput("cat " + folder / "ended.ms");
    ASSERT_FALSE(took.empty());
    EXPECT_LT(std::atoi(took.c_str()), 700) << "ms from the start to the board's end";
}

INSTANTIATE_TEST_SUITE_P(,
                         XTerminalAnswerTest,
                         testing::Values(Terminal{"St", "C.UTF-8", St()},
                                         Terminal{"Xterm", "C.UTF-8", Xterm({})},
                                         Terminal{"TmuxInXterm", "C.UTF-8", Xterm({})}.InTmux()),
                         ByName());

}  // namespace
