// The user's line as the program edits it, held against the kernel's own
// line editing: the same keys, typed into a pseudo-terminal whose line
// editing is on with the same settings, must give the same lines to the
// reader and the same echo on the screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <ostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "named.h"
#include "posix/terminal/conversation.h"
#include "run_in_terminal.h"

namespace {

// All that `out` holds, taken out of it.
std::string TakeAll(Outbox& out) {
    std::string taken(out.bytes(), out.size());
    out.Drop(taken.size());
    return taken;
}

// What the keys give: the lines a reader gets ("<end>" for an end of
// input), and the echo as the screen receives it.
struct Edited {
    std::vector<std::string> lines;
    std::string echo;
};

// Every case ends with this: a line end, then a line of its own, which
// tells that every key before it has been taken.
const std::string kLast = "@@\n";

// The keys that end a case: a line end, then the last line. Under INLCR
// a typed NL is read as CR, which ends a line only through ICRNL: the
// search keeps to settings where one can end (CanEnd).
std::string Tail(const termios& settings) {
    const std::string end = (settings.c_iflag & INLCR) != 0 ? "\r" : "\n";
    return end + "@@" + end;  // kLast, as typed
}
bool CanEnd(const termios& settings) {
    return (settings.c_iflag & INLCR) == 0 || ((settings.c_iflag & ICRNL) != 0 && (settings.c_iflag & IGNCR) == 0);
}
const std::string kEchoEnd = "#echo ends#";  // written after the keys' echo

// Reads `fd` until what has come ends with `end`.
std::string ReadUntil(int fd, const std::string& end) {
    std::string got;
    while (got.size() < end.size() || got.compare(got.size() - end.size(), end.size(), end) != 0) {
        pollfd readable{fd, POLLIN, 0};
        if (poll(&readable, 1, 10000) <= 0) throw std::runtime_error("nothing came: " + got);
        char buffer[8192];
        const ssize_t size = read(fd, buffer, sizeof buffer);
        if (size <= 0) throw std::runtime_error("cannot read the pseudo-terminal");
        got.append(buffer, static_cast<std::size_t>(size));
    }
    return got;
}

// A pseudo-terminal with the kernel's own settings, which the cases change.
class PseudoTerminal {
public:
    PseudoTerminal() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("no pseudo-terminal");
    }
    ~PseudoTerminal() {
        close(master_);
        close(slave_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    termios Settings() const {
        termios settings{};
        tcgetattr(slave_, &settings);
        return settings;
    }

    // The prompt written, then the keys typed, a part at a time: each part
    // is typed once the echo of the one before it has come.
    Edited Type(const termios& settings, const std::string& prompt, const std::vector<std::string>& parts) {
        tcsetattr(slave_, TCSANOW, &settings);
        WriteAll(slave_, prompt);
        ReadUntil(master_, prompt);
        Edited edited;
        for (std::size_t part = 0; part < parts.size(); ++part) {
            WriteAll(master_, part + 1 < parts.size() ? parts[part] : parts[part] + Tail(settings));
            if (part + 1 < parts.size()) edited.echo += ReadSome();
        }
        ReadLines(edited.lines);
        WriteAll(slave_, kEchoEnd);
        edited.echo += ReadUntil(master_, kEchoEnd);
        edited.echo.resize(edited.echo.size() - kEchoEnd.size());
        return edited;
    }

private:
    std::string ReadSome() {
        pollfd readable{master_, POLLIN, 0};
        if (poll(&readable, 1, 10000) <= 0) throw std::runtime_error("no echo came");
        char buffer[8192];
        const ssize_t size = read(master_, buffer, sizeof buffer);
        return size > 0 ? std::string(buffer, static_cast<std::size_t>(size)) : std::string();
    }

    // A read of a terminal that edits lines gets one line, or nothing at
    // an end of input.
    void ReadLines(std::vector<std::string>& lines) {
        while (lines.empty() || lines.back() != kLast) {
            pollfd readable{slave_, POLLIN, 0};
            if (poll(&readable, 1, 10000) <= 0) throw std::runtime_error("no line came");
            char buffer[8192];
            const ssize_t size = read(slave_, buffer, sizeof buffer);
            if (size < 0) throw std::runtime_error("cannot read a line");
            lines.push_back(size == 0 ? "<end>" : std::string(buffer, static_cast<std::size_t>(size)));
        }
    }

    int master_ = -1, slave_ = -1;
};

// The keys of a case's parts, typed one after the other, and its tail.
std::string AllKeys(const termios& settings, const std::vector<std::string>& parts) {
    std::string keys;
    for (const std::string& part : parts) keys += part;
    return keys + Tail(settings);
}

// Echo as the screen gets it, through output processing: each line end
// as CR LF.
std::string OnTheScreen(const std::string& echo) {
    std::string shown;
    for (char byte : echo) shown += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
    return shown;
}

// The same, edited by the line editor alone, with the user's settings
// whole.
Edited ByTheEditor(const termios& settings, const std::string& prompt, const std::vector<std::string>& parts) {
    std::string echo;
    Outbox out;
    LineEditor editor;
    editor.Begin(settings);
    editor.Output(prompt.data(), prompt.size());
    Edited edited;
    for (char key : AllKeys(settings, parts)) {
        int signal = 0;
        const LineEditor::Step step = editor.Key(static_cast<unsigned char>(key), out, signal);
        if (step == LineEditor::Step::kLine) edited.lines.emplace_back(editor.line(), editor.size());
        if (step == LineEditor::Step::kEnd) edited.lines.emplace_back("<end>");
        if (step != LineEditor::Step::kEditing) editor.NextLine();
        echo += TakeAll(out);
    }
    edited.echo = OnTheScreen(echo);
    return edited;
}

// Where the program cannot do as the kernel does, as its documents say: a
// CR or NL after literal next, which the kernel maps (ICRNL, IGNCR, INLCR)
// before the program reads it.
bool MappedAfterLiteralNext(const termios& settings, const std::string& keys) {
    const cc_t literal_next = settings.c_cc[VLNEXT];
    if ((settings.c_lflag & IEXTEN) == 0 || literal_next == _POSIX_VDISABLE) return false;
    // Input processing strips each key to seven bits first (ISTRIP), the
    // literal next key among them.
    const unsigned char strip = (settings.c_iflag & ISTRIP) != 0 ? 0x7F : 0xFF;
    for (std::size_t at = 1; at < keys.size(); ++at) {
        if ((static_cast<unsigned char>(keys[at - 1]) & strip) != literal_next) continue;
        const unsigned char key = static_cast<unsigned char>(keys[at]) & strip;
        if (key == '\r' && (settings.c_iflag & (ICRNL | IGNCR)) != 0) return true;
        if (key == '\n' && (settings.c_iflag & INLCR) != 0) return true;
    }
    return false;
}

// A key as the program reads it while the terminal is quiet: its input
// processing still strips it to seven bits and maps CR and NL as the
// user's settings say; 0x100 where it is dropped.
int AsTheKernelPassesIt(const termios& settings, unsigned char key) {
    if ((settings.c_iflag & ISTRIP) != 0) key &= 0x7F;
    if (key == '\r' && (settings.c_iflag & IGNCR) != 0) return 0x100;
    if (key == '\r' && (settings.c_iflag & ICRNL) != 0) return '\n';
    if (key == '\n' && (settings.c_iflag & INLCR) != 0) return '\r';
    return key;
}

// The same, edited by the program: read a byte at a time by the
// conversation with the terminal, at a UTF-8 terminal that is asked
// nothing, as the menu takes its lines.
Edited ByTheProgram(const termios& settings, const std::string& prompt, const std::vector<std::string>& parts) {
    Conversation conversation;
    conversation.SetKeys(KeyCharset::kUtf8);
    conversation.Begin(Opening{settings, WindowSize{24, 80}, true}, Measurement{nullptr, 0, false});
    conversation.Typed(TypedAhead{0, 0});
    conversation.Output(prompt.data(), prompt.size());
    Edited edited;
    std::string echo;
    const auto take_lines = [&] {
        for (;;) {
            char line[LineEditor::kLineSize];
            std::size_t length = 0;
            const Conversation::Taken taken = conversation.TakeLine(line, sizeof line, length);
            echo += TakeAll(conversation.outbox());
            while (conversation.TakeSignal() != 0) {
            }
            if (taken == Conversation::Taken::kLine) edited.lines.emplace_back(line, length);
            if (taken == Conversation::Taken::kEnd) edited.lines.emplace_back("<end>");
            if (taken == Conversation::Taken::kRead) return;
        }
    };
    for (char key : AllKeys(settings, parts)) {
        const int passed = AsTheKernelPassesIt(settings, static_cast<unsigned char>(key));
        if (passed > 0xFF) continue;
        const char byte = static_cast<char>(passed);
        conversation.Received(0, &byte, 1, Conversation::Reading::kLine);
        take_lines();
    }
    edited.echo = OnTheScreen(echo);
    return edited;
}

// Where the program cannot do as the kernel does, as its documents say:
// keys typed in the whole form of an answer, a string (ESC and one of
// ] P _ ^ X, printable bytes, then BEL or ESC \\) or a control sequence with
// a private marker, which the program takes for an answer an earlier
// program left. Each key as the kernel passes it, stripped if ISTRIP says so.
bool TypedLikeAnAnswer(const termios& settings, const std::string& typed) {
    const unsigned char strip = (settings.c_iflag & ISTRIP) != 0 ? 0x7F : 0xFF;
    std::string keys;
    for (char key : typed) keys += static_cast<char>(static_cast<unsigned char>(key) & strip);
    for (std::size_t at = 0; at + 2 < keys.size(); ++at) {
        if (keys[at] != '\x1B') continue;
        const bool string = std::string("]P_^X").find(keys[at + 1]) != std::string::npos;
        const bool marked = keys[at + 1] == '[' && keys[at + 2] >= 0x3C && keys[at + 2] <= 0x3F;
        std::size_t end = at + 2;
        if (string) {
            while (end < keys.size() && keys[end] >= 0x20 && keys[end] < 0x7F) ++end;
            const bool ended = end < keys.size() && (keys[end] == '\a' || keys.compare(end, 2, "\x1B\\") == 0);
            if (ended && end > at + 2) return true;
        } else if (marked) {
            while (end < keys.size() && keys[end] >= 0x20 && keys[end] <= 0x3F) ++end;
            if (end < keys.size() && keys[end] >= 0x40 && keys[end] <= 0x7E) return true;
        }
    }
    return false;
}

// Keys typed under the kernel's own settings, changed as the case says.
struct EditingCase {
    const char* name;
    std::vector<std::string> parts;  // the keys, in parts typed one after the other
    tcflag_t lflag_off = 0, lflag_on = 0, iflag_off = 0, iflag_on = 0;
    std::vector<std::pair<int, cc_t>> keys = {};  // editing keys set: c_cc index and key
    std::string prompt = " 6.Goodbye! Input 1-6:";

    EditingCase& LocalOff(tcflag_t flags) { return lflag_off |= flags, *this; }
    EditingCase& LocalOn(tcflag_t flags) { return lflag_on |= flags, *this; }
    EditingCase& InputOff(tcflag_t flags) { return iflag_off |= flags, *this; }
    EditingCase& InputOn(tcflag_t flags) { return iflag_on |= flags, *this; }
    EditingCase& Set(int index, cc_t key) { return keys.emplace_back(index, key), *this; }
};
void PrintTo(const EditingCase& row, std::ostream* out) { *out << row.name; }

EditingCase Typing(const char* name, std::vector<std::string> parts) { return EditingCase{name, std::move(parts)}; }

class LineEditorTest : public testing::TestWithParam<EditingCase> {};

TEST_P(LineEditorTest, EditsAsTheKernelDoes) {
    const EditingCase& c = GetParam();
    PseudoTerminal terminal;
    termios settings = terminal.Settings();
    settings.c_lflag = (settings.c_lflag & ~c.lflag_off) | c.lflag_on;
    settings.c_iflag = (settings.c_iflag & ~c.iflag_off) | c.iflag_on;
    for (const auto& key : c.keys) settings.c_cc[key.first] = key.second;
    const Edited kernel = terminal.Type(settings, c.prompt, c.parts);
    const Edited edited = ByTheEditor(settings, c.prompt, c.parts);
    EXPECT_EQ(edited.lines, kernel.lines);
    EXPECT_EQ(edited.echo, kernel.echo);
    if (MappedAfterLiteralNext(settings, AllKeys(settings, c.parts))) return;
    const Edited by_the_program = ByTheProgram(settings, c.prompt, c.parts);
    EXPECT_EQ(by_the_program.lines, kernel.lines);
    EXPECT_EQ(by_the_program.echo, kernel.echo);
}

const std::string kLong(5000, 'x');

INSTANTIATE_TEST_SUITE_P(
    ,
    LineEditorTest,
    testing::Values(
        Typing("Erase",
               {"6\x7f"
                "1"}),
        Typing("EraseUtf8Character",
               {"1\xC3\xA9\xE2\x96\x88\x7f\x7f"
                "2"})
            .InputOn(IUTF8),
        Typing("EraseUtf8ByteByByteWithoutIutf8", {"1\xC3\xA9\x7f\x7f"}).InputOff(IUTF8),
        Typing("EraseOverAControlCharacter", {"1\x01\x7f"}),
        Typing("EraseOverATab",
               {"ab\t\x7f"
                "c\t\tx\x7f\x7f\x7f"}),
        Typing("EraseWithoutEchoe", {"12\x7f"}).LocalOff(ECHOE),
        Typing("Kill",
               {"xyz\x15"
                "1"}),
        Typing("KillWithoutEchoke",
               {"xyz\x15"
                "1"})
            .LocalOff(ECHOKE),
        Typing("KillWithoutEchok",
               {"xyz\x15"
                "1"})
            .LocalOff(ECHOKE | ECHOK),
        Typing("WordErase",
               {"ab cd  \x17"
                "e"}),
        Typing("WordEraseStopsAtPunctuation", {"4.3\x17"}),
        Typing("WordEraseNeedsIexten", {"ab\x17"}).LocalOff(IEXTEN),
        Typing("NotPastTheLineStart",
               {"1\n\x7f\x15\x17"
                "2"}),
        Typing("LiteralNext",
               {"\x16\x7f\x16\x03\x16\r\x16\x15"
                "1"}),
        Typing("LiteralNextNeedsIexten", {"1\x16\x7f"}).LocalOff(IEXTEN),
        Typing("Reprint",
               {"ab\x01\x12"
                "c"}),
        Typing("LineEnds", {"1#2!3"}).Set(VEOL, '#').Set(VEOL2, '!'),
        Typing("SecondLineEndNeedsIexten", {"1!2"}).LocalOff(IEXTEN).Set(VEOL2, '!'),
        Typing("EndOfInputAtTheStart",
               {"\x04"
                "1\n\x04"}),
        Typing("EndOfInputMidLine",
               {"12\x04"
                "3"}),
        Typing("DisabledKeysAreKeys", {"1\x7f\x15"}).Set(VERASE, _POSIX_VDISABLE).Set(VKILL, _POSIX_VDISABLE),
        Typing("NoEcho",
               {"6\x7f"
                "1\n2"})
            .LocalOff(ECHO),
        Typing("NoEchoButLineEnds",
               {"6\x7f"
                "1\n2"})
            .LocalOff(ECHO)
            .LocalOn(ECHONL),
        Typing("ControlCharactersAsTheyAre", {"1\x01\x7f\x02"}).LocalOff(ECHOCTL),
        Typing("CarriageReturns", {"1\r2"}),
        Typing("CarriageReturnsIgnored", {"1\r2"}).InputOn(IGNCR),
        Typing("CarriageReturnsKept", {"1\r2"}).InputOff(ICRNL),
        Typing("NewLinesAsCarriageReturns", {"1\n2\r3"}).InputOn(INLCR),
        Typing("LongerThanALine",
               {kLong + "\x7f\x7f"
                        "y"}),
        // The longest line: 4095 keys and its end.
        Typing("LongestLine", {std::string(4094, 'y') + "3"}),
        // No process hears Ctrl-C here; the line goes all the same, after
        // its echo has come.
        Typing("InterruptDiscardsTheLine", {"12", "\x03", "3"}),
        Typing("InterruptWithoutFlushing", {"12", "\x03", "3"}).LocalOn(NOFLSH),
        Typing("InterruptWithoutSignals",
               {"12\x03"
                "3"})
            .LocalOff(ISIG),
        // Upper case made lower, Latin-1's too, where IEXTEN allows; bytes
        // stripped to seven bits.
        Typing("UpperCaseMadeLower",
               {"Ab\xC0\xD7"
                "1"})
            .InputOn(IUCLC),
        Typing("UpperCaseKeptWithoutIexten", {"A1"}).InputOn(IUCLC).LocalOff(IEXTEN),
        Typing("StrippedToSevenBits", {"\xB1\xE9"}).InputOn(ISTRIP),
        // Keys set alike: erase outranks word erase and kill, word erase
        // outranks kill (IEXTEN or not), and Enter outranks end of file.
        Typing("EraseSetAsKill",
               {"ab\x7f"
                "c"})
            .Set(VKILL, 0x7F),
        Typing("WordEraseSetAsKill",
               {"ab cd\x15"
                "e"})
            .Set(VWERASE, 0x15),
        Typing("WordEraseSetAsKillWithoutIexten",
               {"ab cd\x15"
                "e"})
            .Set(VWERASE, 0x15)
            .LocalOff(IEXTEN),
        Typing("EndOfFileSetAsEnter", {"\n1"}).Set(VEOF, '\n'),
        // Each setting with the key it governs, at the start of the line too.
        Typing("ReprintWithoutEcho",
               {"ab\x12"
                "c"})
            .LocalOff(ECHO),
        Typing("KillWithoutEchoe",
               {"xyz\x15"
                "1"})
            .LocalOff(ECHOE),
        Typing("LiteralNextWithoutEchoctl",
               {"\x16\x01"
                "1"})
            .LocalOff(ECHOCTL),
        Typing("EraseUtf8FirstOnTheLine",
               {"\xE4\xB8\x9D\x7f"
                "1"})
            .InputOn(IUTF8),
        Typing("WordEraseFirstOnTheLine",
               {"\x17"
                "ab\x17"
                "1"}),
        // Flow control keys are the terminal's, never in the line.
        Typing("FlowControlKeys",
               {"1\x13"
                "2\x11"
                "3"}),
        Typing("FlowControlKeysWithoutIxon",
               {"1\x13"
                "2\x11"
                "3"})
            .InputOff(IXON)),
    ByName());

// A terminal that was not editing lines hands the keys over one by one,
// unedited, shown as they come.
TEST(LineEditorRawTest, KeysOneByOneWithoutLineEditing) {
    termios settings{};
    settings.c_lflag = ECHO | ECHOCTL | ISIG;
    settings.c_iflag = ICRNL;
    settings.c_oflag = OPOST | ONLCR;
    settings.c_cc[VERASE] = 0x7F;
    settings.c_cc[VINTR] = 0x03;
    LineEditor editor;
    editor.Begin(settings);
    std::string lines;
    Outbox out;
    int signal = 0;
    for (char key : std::string("1\x7f\r")) {
        ASSERT_EQ(editor.Key(static_cast<unsigned char>(key), out, signal), LineEditor::Step::kLine);
        lines += std::string(editor.line(), editor.size()) + "|";
        editor.NextLine();
    }
    EXPECT_EQ(editor.Key(0x03, out, signal), LineEditor::Step::kEditing);
    EXPECT_EQ(signal, SIGINT);
    EXPECT_EQ(lines, "1|\x7f|\n|");
    EXPECT_EQ(TakeAll(out), "1^?\n^C");
}

// The same held against the kernel on keys and settings that nobody picked:
// a seeded search (CHESSBOARD_EDITING_SEED, 1 by default) through
// CHESSBOARD_EDITING_CASES cases (2000 by default, under a second; longer
// with fuzz/search-editing.sh). Each case is typed under settings made from the kernel's
// own by flipping local and input flags and setting editing keys to other
// keys, to the same key as another, or to none. A difference is shrunk to
// the fewest keys and setting changes that still show it, and printed.
class SearchCase {
public:
    SearchCase(const termios& base, std::mt19937& random) : base_(base), settings_(base) {
        for (tcflag_t flag : kLocalFlags) {
            if (Chance(random, 4)) settings_.c_lflag ^= flag;
        }
        for (tcflag_t flag : kInputFlags) {
            if (Chance(random, 4)) settings_.c_iflag ^= flag;
        }
        if (!CanEnd(settings_)) settings_.c_iflag &= ~static_cast<tcflag_t>(INLCR);
        for (int index : kEditingKeys) {
            if (Chance(random, 6)) settings_.c_cc[index] = _POSIX_VDISABLE;
            if (Chance(random, 6)) settings_.c_cc[index] = Pick(random, kSettableKeys);
            // A line end is one for the case's own end too.
            const bool ends_lines = index == VEOF || index == VEOL || index == VEOL2;
            if (Chance(random, 12) && ends_lines) settings_.c_cc[index] = '\n';
        }
        // A line about as long as a line can be, among keys that erase no
        // more than a key at a time: the kernel drops echo that overruns
        // its echo buffer, which is no oracle.
        long_line_ = Chance(random, 20);
        const std::size_t count = 1 + random() % 40;
        for (std::size_t i = 0; i < count; ++i) keys_.push_back(Key(random));
        if (long_line_) keys_.insert(keys_.begin() + random() % keys_.size(), std::string(4088 + random() % 12, 'x'));
    }

    // The keys as typed: none that the search leaves out, and a last key
    // that lets the case end.
    std::string Typed() const {
        std::string typed;
        for (const std::string& key : keys_) {
            for (char byte : key) {
                if (!Excluded(static_cast<unsigned char>(byte))) typed += byte;
            }
        }
        // Output held by Ctrl-S goes on, and no literal next is pending at the end.
        typed += "z";
        if ((settings_.c_iflag & IXON) != 0) typed += static_cast<char>(settings_.c_cc[VSTART]);
        return typed;
    }
    const termios& settings() const { return settings_; }

    bool Differs() const {
        PseudoTerminal terminal;
        const Edited kernel = terminal.Type(settings_, kPrompt, {Typed()});
        const Edited edited = ByTheEditor(settings_, kPrompt, {Typed()});
        if (kernel.lines != edited.lines || kernel.echo != edited.echo) return true;
        if (MappedAfterLiteralNext(settings_, Typed()) || TypedLikeAnAnswer(settings_, Typed())) return false;
        const Edited by_the_program = ByTheProgram(settings_, kPrompt, {Typed()});
        return kernel.lines != by_the_program.lines || kernel.echo != by_the_program.echo;
    }

    // The fewest keys, and setting changes, that still show a difference;
    // a long line as short as it can be.
    void Shrink() {
        for (bool shrunk = true; shrunk;) {
            shrunk = false;
            for (std::size_t piece = std::max<std::size_t>(keys_.size() / 2, 1); piece > 0; piece /= 2) {
                for (std::size_t at = 0; at < keys_.size();) {
                    SearchCase smaller = *this;
                    smaller.keys_.erase(smaller.keys_.begin() + static_cast<long>(at),
                                        smaller.keys_.begin() + static_cast<long>(std::min(at + piece, keys_.size())));
                    if (smaller.Differs()) {
                        *this = smaller;
                        shrunk = true;
                    } else {
                        at += piece;
                    }
                }
            }
            for (std::size_t at = 0; at < keys_.size(); ++at) {
                SearchCase shorter = *this;
                shorter.keys_[at].resize(keys_[at].size() / 2);
                if (keys_[at].size() > 8 && shorter.Differs()) {
                    *this = shorter;
                    shrunk = true;
                }
            }
            shrunk = Revert() || shrunk;
        }
    }

    // What a reader needs to type the case again.
    std::string Describe() const {
        std::ostringstream out;
        out << "keys \"" << Escaped(Typed()) << "\" then Enter, settings changed:";
        for (std::size_t i = 0; i < kLocalFlags.size(); ++i) {
            if (((settings_.c_lflag ^ base_.c_lflag) & kLocalFlags[i]) != 0)
                out << " " << ((settings_.c_lflag & kLocalFlags[i]) != 0 ? "" : "-") << kLocalNames[i];
        }
        for (std::size_t i = 0; i < kInputFlags.size(); ++i) {
            if (((settings_.c_iflag ^ base_.c_iflag) & kInputFlags[i]) != 0)
                out << " " << ((settings_.c_iflag & kInputFlags[i]) != 0 ? "" : "-") << kInputNames[i];
        }
        for (std::size_t i = 0; i < kEditingKeys.size(); ++i) {
            const cc_t key = settings_.c_cc[kEditingKeys[i]];
            if (key == base_.c_cc[kEditingKeys[i]]) continue;
            out << " " << kKeyNames[i] << " "
                << (key == _POSIX_VDISABLE ? std::string("undef") : Escaped(std::string(1, static_cast<char>(key))));
        }
        PseudoTerminal terminal;
        const Edited kernel = terminal.Type(settings_, kPrompt, {Typed()});
        out << "\n  kernel: " << Shown(kernel) << "\n  editor: " << Shown(ByTheEditor(settings_, kPrompt, {Typed()}))
            << "\n  program: " << Shown(ByTheProgram(settings_, kPrompt, {Typed()}));
        return out.str();
    }

private:
    static constexpr std::array<tcflag_t, 9> kLocalFlags = {
        ECHO, ECHOE, ECHOK, ECHOKE, ECHONL, ECHOCTL, ISIG, IEXTEN, NOFLSH};
    static constexpr std::array<const char*, 9> kLocalNames = {
        "echo", "echoe", "echok", "echoke", "echonl", "echoctl", "isig", "iexten", "noflsh"};
    static constexpr std::array<tcflag_t, 7> kInputFlags = {ICRNL, IGNCR, INLCR, IUTF8, IUCLC, ISTRIP, IXON};
    static constexpr std::array<const char*, 7> kInputNames = {
        "icrnl", "igncr", "inlcr", "iutf8", "iuclc", "istrip", "ixon"};
    static constexpr std::array<int, 11> kEditingKeys = {
        VERASE, VKILL, VWERASE, VLNEXT, VREPRINT, VEOF, VEOL, VEOL2, VINTR, VQUIT, VSUSP};
    static constexpr std::array<const char*, 11> kKeyNames = {
        "erase", "kill", "werase", "lnext", "rprnt", "eof", "eol", "eol2", "intr", "quit", "susp"};
    // Keys the editing keys may be set to, so that some are set alike:
    // control keys and printable ones.
    static constexpr std::array<cc_t, 11> kSettableKeys = {
        0x08, 0x15, 0x17, 0x16, 0x12, 0x04, 0x7F, 0x03, 0x1A, '#', '!'};
    static constexpr std::array<const char*, 6> kCharacters = {
        "\xC3\xA9", "\xE2\x96\x88", "\xE4\xB8\x9D", "\xC3\x9D", "\xC3", "\xE9"};
    static const std::string kPrompt;

    static bool Chance(std::mt19937& random, unsigned in) { return random() % in == 0; }
    template <typename Array>
    static typename Array::value_type Pick(std::mt19937& random, const Array& from) {
        return from[random() % from.size()];
    }

    // A key: printable, one of the editing keys set, another control key,
    // or a character in UTF-8 (Chinese too) or Latin-1.
    std::string Key(std::mt19937& random) const {
        if (long_line_) {
            return random() % 3 == 0 ? std::string(1, static_cast<char>(settings_.c_cc[VERASE]))
                                     : std::string(1, "abc 1_.AZ"[random() % 9]);
        }
        switch (random() % 6) {
            case 0:
            case 1: return std::string(1, "abc 1_.\t#!AZ"[random() % 12]);
            case 2:
            case 3: return std::string(1, static_cast<char>(settings_.c_cc[Pick(random, kEditingKeys)]));
            case 4: return std::string(1, static_cast<char>(1 + random() % 0x1F));
            default: return Pick(random, kCharacters);
        }
    }

    // Left out of what is typed: NUL, which Linux takes for any key that
    // is disabled; the signal keys where the kernel flushes what is still
    // being echoed (the hand-picked rows type them apart); '@', which ends
    // the case; the key that lets held output go on. Each as the kernel
    // sees it, stripped to seven bits if ISTRIP says so.
    bool Excluded(unsigned char byte) const {
        const unsigned char key = (settings_.c_iflag & ISTRIP) != 0 ? byte & 0x7F : byte;
        const bool flushes = (settings_.c_lflag & ISIG) != 0 && (settings_.c_lflag & NOFLSH) == 0;
        const auto is = [&](int index) {
            return settings_.c_cc[index] != _POSIX_VDISABLE && key == settings_.c_cc[index];
        };
        return key == 0 || key == _POSIX_VDISABLE || key == '@' || (flushes && (is(VINTR) || is(VQUIT) || is(VSUSP))) ||
               ((settings_.c_iflag & IXON) != 0 && is(VSTART));
    }

    // One setting back as the kernel had it, if the difference still shows.
    bool Revert() {
        for (tcflag_t flag : kLocalFlags) {
            if (TryRevert([&](termios& t) { t.c_lflag = (t.c_lflag & ~flag) | (base_.c_lflag & flag); })) return true;
        }
        for (tcflag_t flag : kInputFlags) {
            if (TryRevert([&](termios& t) { t.c_iflag = (t.c_iflag & ~flag) | (base_.c_iflag & flag); })) return true;
        }
        for (int index : kEditingKeys) {
            if (TryRevert([&](termios& t) { t.c_cc[index] = base_.c_cc[index]; })) return true;
        }
        return false;
    }
    template <typename Change>
    bool TryRevert(Change change) {
        SearchCase reverted = *this;
        change(reverted.settings_);
        if (std::memcmp(&reverted.settings_, &settings_, sizeof settings_) == 0 || !CanEnd(reverted.settings_) ||
            !reverted.Differs())
            return false;
        *this = reverted;
        return true;
    }

    static std::string Escaped(const std::string& bytes) {
        std::ostringstream out;
        for (char byte : bytes) {
            const auto value = static_cast<unsigned char>(byte);
            if (value >= 0x20 && value < 0x7F && byte != '"' && byte != '\\') {
                out << byte;
            } else {
                out << "\\x" << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(value) << std::dec;
            }
        }
        return out.str();
    }
    static std::string Shown(const Edited& edited) {
        std::string lines;
        for (const std::string& line : edited.lines) lines += "[" + Escaped(line) + "]";
        return "lines " + lines + ", echo \"" + Escaped(edited.echo) + "\"";
    }

    termios base_, settings_;
    bool long_line_ = false;
    std::vector<std::string> keys_;  // a key each, or a long line's keys
};

const std::string SearchCase::kPrompt = " 6.Goodbye! Input 1-6:";

unsigned long FromEnvironment(const char* name, unsigned long fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtoul(value, nullptr, 10) : fallback;
}

TEST(LineEditorSearchTest, NoDifferenceFromTheKernel) {
    const unsigned long seed = FromEnvironment("CHESSBOARD_EDITING_SEED", 1);
    const unsigned long cases = FromEnvironment("CHESSBOARD_EDITING_CASES", 2000);
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    const termios base = PseudoTerminal().Settings();
    for (unsigned long n = 0; n < cases; ++n) {
        SearchCase search(base, random);
        if (!search.Differs()) continue;
        search.Shrink();
        FAIL() << "seed " << seed << ", case " << n << ": " << search.Describe();
    }
}

}  // namespace
