// Signals, stops and the background at the program's terminal: however it
// is stopped, interrupted or left, it goes on or ends as the kernel's own
// line editing would, with the terminal's settings back.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <utility>

#include "run_in_terminal.h"
#include "terminal_cases.h"

namespace {

// However the program is ended while it waits for the terminal's answers,
// it gives the terminal its echo and line editing back. A signal that can
// wait is taken once the answers are in, so that none is left for the
// shell; a fault cannot wait, and restores the settings at once.
TEST(TerminalTest, SignalDuringTheWaitLeavesTheTerminalAsItWas) {
    struct Case {
        int signal;
        bool waits;
    };
    const Case cases[] = {{SIGINT, true},
                          {SIGTERM, true},
                          {SIGHUP, true},
                          {SIGQUIT, true},
                          {SIGUSR1, true},
                          {SIGALRM, true},
                          {SIGSEGV, false},
                          {SIGABRT, false},
                          {SIGBUS, false},
                          {SIGFPE, false},
                          {SIGILL, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        TerminalRun run;
        run.environment = kUtf8;
        run.keys = "1\r";  // the board waits for the answers
        run.signal_when_asked = c.signal;
        const TerminalSession session = RunInTerminal(run);
        EXPECT_EQ(session.signal, c.signal);
        EXPECT_TRUE(session.settings_restored);
        if (c.waits) {
            EXPECT_EQ(session.left_for_shell, "");
        }
    }
}

// With echo off (stty -echo), as a script reading a password leaves it:
// while stopped and at the end, echo is off as the user had it, and the
// choice is not shown.
TEST(TerminalTest, StoppedWithEchoOffKeepsEchoOff) {
    TerminalRun run;
    run.environment = kUtf8;
    run.events_at_prompt = true;
    run.echo_off = true;
    run.signal_when_asked = SIGTSTP;
    run.keys = "1\r";
    run.prompt = "chessboard\r\n\r 6.Goodbye! Input 1-6:";  // typed after fg
    run.terminal.start_row = 5;
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.stops, "e");
    // Nothing ends the prompt's line either, as where the kernel edits.
    EXPECT_EQ(
        session.drawn,
        kUtf8Menu + "\n[1]+  Stopped                 chessboard\nchessboard\n 6.Goodbye! Input 1-6:" + kUtf8Board);
    EXPECT_EQ(session.status, 0);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, "");
}

// A signal sent while Ctrl-S holds the terminal's output, the echo of
// the key typed waiting to be written: the program ends by it all the
// same, at once, with the settings back, and the held echo never shown.
// The signal comes once the program waits to write, so that it always
// comes while output waits.
TEST(TerminalTest, SignalWhileCtrlSHoldsTheOutput) {
    TerminalRun run;
    run.environment = kUtf8;
    run.signal_while_held = SIGTERM;
    run.keys = "3";
    run.terminal.start_row = 5;
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.drawn, kUtf8Menu);
    EXPECT_EQ(session.status, -1);
    EXPECT_EQ(session.signal, SIGTERM);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, "");
    EXPECT_LT(session.until_end.count(), 1000);
}

// Ctrl-Z, then bg, from a shell that ignores SIGTTIN: nothing can stop
// the program's read in the background, which fails as the kernel fails
// it, and the program ends at once, with a moment of the processor, the
// settings as they were.
TEST(TerminalTest, ReadInTheBackgroundWithStopsIgnoredFails) {
    TerminalRun run;
    run.environment = kUtf8;
    run.events_at_prompt = true;
    run.shell = "trap '' TTIN; exec \"$0\"";
    run.signal_when_asked = SIGTSTP;
    run.bg_after_stop = true;
    run.terminal.start_row = 5;
    const TerminalSession session = RunInTerminal(run);
    // The last line says why, in the C library's words (EIO), after the
    // line end that an ended input writes.
    const std::string failed = "\n\nchessboard: read error: ";
    const std::size_t at = session.drawn.rfind(failed);
    ASSERT_NE(at, std::string::npos) << Visible(session.drawn);
    EXPECT_EQ(session.drawn.find('\n', at + failed.size()), session.drawn.size() - 1) << Visible(session.drawn);
    EXPECT_EQ(session.status, 1);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, "");
    EXPECT_LT(session.cpu.count(), 500);
}

// SIGHUP ignored (as nohup leaves it), Ctrl-Z, then the window closed: the
// shell ends with the hang-up, and the kernel lets the stopped job, now
// orphaned, go on. Nothing can stop its read, and the terminal has hung
// up: the input has ended, as the kernel's read says where it edits the
// keys itself (TERM=dumb), and the program ends at once, with a moment of
// the processor.
TEST(TerminalTest, StoppedThenTheWindowClosedEndsTheInput) {
    if (!OrphansCanBeWaitedFor()) GTEST_SKIP() << "no subreaper here to wait for the orphaned job";
    for (const char* term : {"TERM=xterm", "TERM=dumb"}) {
        SCOPED_TRACE(term);
        TerminalRun run;
        run.environment = {"LC_ALL=C.UTF-8", term};
        run.events_at_prompt = true;
        run.shell = "trap '' HUP; exec \"$0\"";
        run.signal_when_asked = SIGTSTP;
        run.window_closed_when_stopped = true;
        const TerminalSession session = RunInTerminal(run);
        EXPECT_TRUE(session.stopped);
        EXPECT_EQ(session.status, 1);
        EXPECT_EQ(session.signal, 0);
        EXPECT_LT(session.cpu.count(), 500);
    }
}

// The same with standard input elsewhere (`chessboard </dev/null`), the
// terminal's output held from the start: the program's first output waits,
// and a signal sent once the terminal is quiet ends the program all the
// same, with the settings back.
TEST(TerminalTest, SignalWhileCtrlSHoldsTheOutputOfInputElsewhere) {
    TerminalRun run;
    run.environment = kUtf8;
    run.stdin_path = "/dev/null";
    run.signal_held_from_start = SIGTERM;
    run.prompt = "";  // nothing comes out
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.status, -1);
    EXPECT_EQ(session.signal, SIGTERM);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_LT(session.until_end.count(), 3000);
}

// Keys waiting in the terminal when standard input is elsewhere are the
// shell's: the program asks that terminal nothing, since the answers
// would queue behind the keys, and leaves them.
TEST(TerminalTest, KeysWaitingWithInputElsewhereAreLeft) {
    TerminalRun run;
    run.environment = kUtf8;
    run.stdin_path = "/dev/null";
    run.typed_ahead = "echo LEFT\r";
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.drawn, "echo LEFT\n" + kUtf8Menu + "\n");
    EXPECT_EQ(session.questions, 0);
    EXPECT_EQ(session.status, 1);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, "echo LEFT\n");
}

// Stopped and then brought back to the foreground (fg): the settings are
// as they were while it is stopped, and the menu takes the choice as ever.
// Ctrl-Z, SIGTTIN or SIGTTOU stops it once the answers are in, and after
// fg the prompt's line is shown again, below what the shell wrote; started
// in the background (`chessboard &`), it leaves the terminal's settings
// alone and stops when it reads, as any job does.
TEST(TerminalTest, StoppedJobGoesOnCleanly) {
    for (const int stop : {SIGTSTP, SIGTTIN, SIGTTOU, 0}) {
        const bool background = stop == 0;
        SCOPED_TRACE(background ? "started in the background" : strsignal(stop));
        TerminalRun run;
        run.environment = kUtf8;
        run.events_at_prompt = true;
        run.events_at_prompt = true;
        run.background = background;
        run.signal_when_asked = stop;
        run.typed_when_asked = background ? "" : "1";  // before the stop, shown again after it
        run.keys = background ? "1\r" : "\r";
        run.prompt = background ? "chessboard\r\n" : "chessboard\r\n\r 6.Goodbye! Input 1-6:";  // typed after fg
        run.terminal.start_row = 5;
        const TerminalSession session = RunInTerminal(run);
        EXPECT_TRUE(session.stopped);
        EXPECT_TRUE(session.echo_while_stopped);
        EXPECT_EQ(session.screen.substr(session.screen.size() - kYellowBoard.size()), kYellowBoard);
        if (!background) {
            const std::string again = "chessboard\n 6.Goodbye! Input 1-6:1\n";
            EXPECT_NE(session.drawn.find(again + kUtf8Board), std::string::npos) << Visible(session.drawn);
        }
        EXPECT_EQ(Count(session.screen, "Input 1-6:"), background ? 1 : 2);
        EXPECT_EQ(session.status, 0);
        EXPECT_TRUE(session.settings_restored);
        EXPECT_EQ(session.left_for_shell, "");
    }
}

// Ctrl-C signals the whole job, as the terminal would: a script that runs
// the program ends with it. A signal that the parent ignores stays ignored:
// Ctrl-C then discards the line, and the program goes on.
TEST(TerminalTest, SignalKeysReachTheJobAsTheTerminalSendsThem) {
    struct Case {
        const char* shell;
        std::string keys;
        std::string ending = "";
        int status = 0, signal = 0;
        Case& EndsWith(std::string last) { return ending = std::move(last), *this; }
        Case& KilledBy(int killing) { return status = -1, signal = killing, *this; }
    };
    const Case cases[] = {
        Case{"\"$0\"; echo after", "\x03"}.EndsWith("Input 1-6:^C").KilledBy(SIGINT),
        Case{"trap '' INT; \"$0\"; echo after",
             "1\x03"
             "6\r"}
            .EndsWith("Input 1-6:1^C6\nGoodbye!\nafter\n"),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shell);
        TerminalRun run;
        run.environment = kUtf8;
        run.shell = c.shell;
        run.keys = c.keys;
        const TerminalSession session = RunInTerminal(run);
        ASSERT_GE(session.drawn.size(), c.ending.size()) << Visible(session.drawn);
        EXPECT_EQ(session.drawn.substr(session.drawn.size() - c.ending.size()), c.ending);
        EXPECT_EQ(session.status, c.status);
        EXPECT_EQ(session.signal, c.signal);
        EXPECT_TRUE(session.settings_restored);
        EXPECT_EQ(session.left_for_shell, "");
    }
}

// Let go on in the background after Ctrl-Z (bg), the program leaves the
// terminal alone, echo on, until fg brings it back.
TEST(TerminalTest, InTheBackgroundAfterAStop) {
    TerminalRun run;
    run.environment = kUtf8;
    run.events_at_prompt = true;
    run.signal_when_asked = SIGTSTP;
    run.bg_after_stop = true;
    run.later = {{600, "1\r", 0}};
    run.terminal.start_row = 5;
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.stops, "EE");                    // at the stop, and when it would read in the background
    EXPECT_EQ(Count(session.drawn, "Input 1-6:"), 2);  // the menu, and its line again after fg alone
    EXPECT_NE(session.drawn.find("chessboard\n 6.Goodbye! Input 1-6:1\n" + kUtf8Board), std::string::npos)
        << Visible(session.drawn);
    EXPECT_EQ(session.status, 0);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, "");
}

// Ctrl-Z and Ctrl-C typed while the answers are awaited: the Ctrl-C is not
// lost, and ends the program once the answers are in.
TEST(TerminalTest, StopThenInterruptWhileTheAnswersAreAwaited) {
    TerminalRun run;
    run.environment = kUtf8;
    run.keys = "1\r";  // the board waits for the answers
    run.typed_when_asked = "\x1A\x03";
    run.terminal.answers_after_ms = 300;
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.signal, SIGINT);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, "");
}

// Stopped twice, the program gives the terminal back each time, and after
// each fg turns echo off again and shows the prompt's line anew.
TEST(TerminalTest, StoppedTwiceGoesOnCleanly) {
    TerminalRun run;
    run.environment = kUtf8;
    run.events_at_prompt = true;
    run.signal_when_asked = SIGTSTP;
    run.later = {{400, "", SIGTSTP}, {800, "1\r", 0}};
    run.terminal.start_row = 5;
    const TerminalSession session = RunInTerminal(run);
    EXPECT_EQ(session.stops, "EE");
    const std::string again = "chessboard\n 6.Goodbye! Input 1-6:";
    EXPECT_EQ(Count(session.drawn, again), 2) << Visible(session.drawn);
    EXPECT_NE(session.drawn.find(again + "1\n" + kUtf8Board), std::string::npos) << Visible(session.drawn);
    EXPECT_EQ(session.status, 0);
    EXPECT_TRUE(session.settings_restored);
    EXPECT_EQ(session.left_for_shell, "");
}

}  // namespace
