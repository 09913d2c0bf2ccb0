#include "posix/terminal/line-editor.h"

#include <signal.h>
#include <unistd.h>

namespace {

// Modes and keys that POSIX leaves to each system: 0 where it lacks them.
#ifdef ECHOCTL
const tcflag_t kEchoCtl = ECHOCTL;
#else
const tcflag_t kEchoCtl = 0;
#endif
#ifdef ECHOKE
const tcflag_t kEchoKe = ECHOKE;
#else
const tcflag_t kEchoKe = 0;
#endif
#ifdef IUTF8
const tcflag_t kIutf8 = IUTF8;
#else
const tcflag_t kIutf8 = 0;
#endif
#ifdef VWERASE
const int kWordErase = VWERASE;
#else
const int kWordErase = -1;
#endif
#ifdef VLNEXT
const int kLiteralNext = VLNEXT;
#else
const int kLiteralNext = -1;
#endif
#ifdef VREPRINT
const int kReprint = VREPRINT;
#else
const int kReprint = -1;
#endif
#ifdef VEOL2
const int kSecondLineEnd = VEOL2;
#else
const int kSecondLineEnd = -1;
#endif
#ifdef IUCLC
const tcflag_t kIuclc = IUCLC;
#else
const tcflag_t kIuclc = 0;
#endif

// Control characters as the terminal sees them: ASCII's alone.
bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// What word erase keeps going over: letters (Latin-1's too, as Linux
// counts them), digits and "_".
bool InWord(unsigned char byte) {
    const bool ascii_letter = (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z';
    const bool latin1_letter = byte >= 0xC0 && byte != 0xD7 && byte != 0xF7;
    return ascii_letter || latin1_letter || (byte >= '0' && byte <= '9') || byte == '_';
}

// Upper case made lower as Linux makes it, Latin-1's letters too.
unsigned char Lower(unsigned char byte) {
    const bool upper = (byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7);
    return upper ? static_cast<unsigned char>(byte + 0x20) : byte;
}

}  // namespace

void LineEditor::Begin(const termios& settings) {
    settings_ = settings;
    size_ = prompt_size_ = 0;
    literal_next_ = false;
    column_ = line_column_ = 0;
}

LineEditor::Step LineEditor::Shown(unsigned char key) {
    if (!Local(ICANON)) size_ = 0;
    Put(key);
    return !Local(ICANON) || EndsLine(key) ? Step::kLine : Step::kEditing;
}

std::size_t LineEditor::Retract(char* out) {
    const std::size_t size = size_;
    for (std::size_t at = 0; at < size; ++at) out[at] = line_[at];
    size_ = 0;
    return size;
}

// The editing key c_cc[index], if the system has it and it is not disabled.
bool LineEditor::Is(unsigned char key, int index) const {
    return index >= 0 && settings_.c_cc[index] != _POSIX_VDISABLE && key == settings_.c_cc[index];
}

// The keys that end a line as the terminal kept it: end of file leaves no
// mark of its own.
bool LineEditor::EndsLine(unsigned char key) const {
    return key == '\n' || Is(key, VEOL) || (Local(IEXTEN) && Is(key, kSecondLineEnd));
}

bool LineEditor::Continues(unsigned char byte) const {
    return (settings_.c_iflag & kIutf8) != 0 && (byte & 0xC0) == 0x80;
}

int LineEditor::SignalOf(unsigned char key) const {
    if (!Local(ISIG)) return 0;
    return Is(key, VINTR) ? SIGINT : Is(key, VQUIT) ? SIGQUIT : Is(key, VSUSP) ? SIGTSTP : 0;
}

// The key as the terminal takes it in, before any editing: a full line
// makes room for it by dropping its last byte; stripped to seven bits, and
// upper case made lower, where the settings say so.
unsigned char LineEditor::AsTakenIn(unsigned char key) {
    if (Local(ICANON) && size_ == kLineSize) --size_;
    if ((settings_.c_iflag & ISTRIP) != 0) key &= 0x7F;
    if ((settings_.c_iflag & kIuclc) != 0 && Local(IEXTEN)) key = Lower(key);
    return key;
}

// Enter as the settings map it: -1 where it is ignored.
int LineEditor::Mapped(unsigned char key) const {
    if (key == '\r') {
        if ((settings_.c_iflag & IGNCR) != 0) return -1;
        return (settings_.c_iflag & ICRNL) != 0 ? '\n' : key;
    }
    return key == '\n' && (settings_.c_iflag & INLCR) != 0 ? '\r' : key;
}

LineEditor::Step LineEditor::Key(unsigned char typed, Outbox& echo, int& signal) {
    const unsigned char key = AsTakenIn(typed);
    if (literal_next_) {
        literal_next_ = false;
        Insert(key, echo);
        return Step::kEditing;
    }
    // Ctrl-S and Ctrl-Q are the terminal's own, where IXON says so.
    if ((settings_.c_iflag & IXON) != 0 && (Is(key, VSTOP) || Is(key, VSTART))) return Step::kEditing;
    signal = SignalOf(key);
    if (signal != 0) {
        // Ctrl-C and Ctrl-\ discard the line, unless NOFLSH says not to.
        if (signal != SIGTSTP && !Local(NOFLSH)) size_ = 0;
        if (Local(ECHO)) Echo(key, echo);
        return Step::kEditing;
    }
    const int mapped = Mapped(key);
    if (mapped < 0) return Step::kEditing;
    if (!Local(ICANON)) return Raw(static_cast<unsigned char>(mapped), echo);
    return Edit(static_cast<unsigned char>(mapped), echo);
}

// Where the terminal was not editing lines: each key a line of its own.
LineEditor::Step LineEditor::Raw(unsigned char key, Outbox& echo) {
    size_ = 0;
    if (key == '\n' && Local(ECHO)) {
        Out(key, echo);
        Put(key);
    } else {
        Insert(key, echo);
    }
    return Step::kLine;
}

LineEditor::Step LineEditor::Edit(unsigned char key, Outbox& echo) {
    const bool extended = Local(IEXTEN);
    if (Is(key, VERASE) || Is(key, VKILL) || (extended && Is(key, kWordErase))) {
        // Of keys set alike, erase outranks word erase, and word erase kill.
        Erase(Is(key, VERASE) ? Erasing::kCharacter : Is(key, kWordErase) ? Erasing::kWord : Erasing::kLine, key, echo);
    } else if (extended && Is(key, kLiteralNext)) {
        literal_next_ = true;
        if (Local(ECHO) && Local(kEchoCtl)) {
            Out('^', echo);
            Out('\b', echo);
        }
    } else if (extended && Local(ECHO) && Is(key, kReprint)) {
        Reprint(key, echo);
    } else if (key == '\n' || Is(key, VEOF) || Is(key, VEOL) || (extended && Is(key, kSecondLineEnd))) {
        return EndLine(key, echo);
    } else {
        Insert(key, echo);
    }
    return Step::kEditing;
}

// End of file hands the line over without itself, and on an empty line
// ends the input; the line ends are kept. Enter outranks an end-of-file key
// set alike.
LineEditor::Step LineEditor::EndLine(unsigned char key, Outbox& echo) {
    if (key != '\n' && Is(key, VEOF)) return size_ == 0 ? Step::kEnd : Step::kLine;
    if (key == '\n') {
        if (Local(ECHO) || Local(ECHONL)) Out(key, echo);
        Put(key);
    } else {
        Insert(key, echo);
    }
    return Step::kLine;
}

void LineEditor::Insert(unsigned char key, Outbox& echo) {
    if (Local(ECHO)) {
        if (size_ == 0) line_column_ = column_;
        Echo(key, echo);
    }
    Put(key);
}

// A line that is full (Key made no room: keys the terminal had kept)
// takes no more: each one replaces its last.
void LineEditor::Put(unsigned char key) {
    if (size_ < kLineSize) {
        line_[size_++] = static_cast<char>(key);
    } else {
        line_[kLineSize - 1] = static_cast<char>(key);
    }
}

void LineEditor::Erase(Erasing erasing, unsigned char key, Outbox& echo) {
    if (size_ == 0) return;
    if (erasing == Erasing::kLine && (!Local(ECHO) || !Local(ECHOK) || !Local(kEchoKe) || !Local(ECHOE))) {
        // The line goes at once; the key is shown, then a line end if ECHOK.
        size_ = 0;
        if (!Local(ECHO)) return;
        Echo(key, echo);
        if (Local(ECHOK)) Out('\n', echo);
        return;
    }
    bool seen_word = false;
    if (erasing == Erasing::kCharacter) {
        // Without ECHOE, the erase key is shown in place of wiping out.
        if (EraseOne(erasing, seen_word, echo) && Local(ECHO) && !Local(ECHOE)) Echo(key, echo);
        return;
    }
    while (size_ > 0 && EraseOne(erasing, seen_word, echo)) {
    }
}

// Erases the last character, whole if it is UTF-8 and IUTF8 is set, and
// wipes it out on the screen if ECHOE is set; false where word erase stops
// before it.
bool LineEditor::EraseOne(Erasing erasing, bool& seen_word, Outbox& echo) {
    std::size_t start = size_;
    unsigned char last = 0;
    do {
        last = static_cast<unsigned char>(line_[--start]);
    } while (Continues(last) && start > 0);
    if (Continues(last)) return false;  // nothing but the rest of a character
    if (erasing == Erasing::kWord) {
        if (InWord(last)) {
            seen_word = true;
        } else if (seen_word) {
            return false;
        }
    }
    size_ = start;
    if (!Local(ECHO) || (erasing == Erasing::kCharacter && !Local(ECHOE))) return true;
    if (last == '\t') {
        EraseTab(echo);
        return true;
    }
    // ^X took two columns, and a control character shown as it is none.
    const int wipes = !IsControl(last) ? 1 : Local(kEchoCtl) ? 2 : 0;
    for (int wipe = 0; wipe < wipes; ++wipe) {
        Out('\b', echo);
        Out(' ', echo);
        Out('\b', echo);
    }
    return true;
}

// Back to where the tab started: counted from the tab before it, or from
// the line's start, where the prompt ended.
void LineEditor::EraseTab(Outbox& echo) {
    unsigned columns = 0;
    bool after_tab = false;
    for (std::size_t at = size_; at > 0;) {
        const unsigned char byte = static_cast<unsigned char>(line_[--at]);
        if (byte == '\t') {
            after_tab = true;
            break;
        }
        if (IsControl(byte)) {
            columns += Local(kEchoCtl) ? 2 : 0;
        } else if (!Continues(byte)) {
            ++columns;
        }
    }
    if (!after_tab) columns += line_column_;
    for (unsigned back = 8 - (columns & 7); back > 0; --back) Out('\b', echo);
}

void LineEditor::Reprint(unsigned char key, Outbox& echo) {
    Echo(key, echo);
    Out('\n', echo);
    for (std::size_t at = 0; at < size_; ++at) Echo(static_cast<unsigned char>(line_[at]), echo);
}

// A key as the terminal echoes it: a control character as ^X, if ECHOCTL.
void LineEditor::Echo(unsigned char key, Outbox& echo) {
    if (Local(kEchoCtl) && IsControl(key) && key != '\t') {
        echo.Put('^');
        echo.Put(static_cast<char>(key ^ 0x40));
        column_ += 2;
    } else {
        Out(key, echo);
    }
}

void LineEditor::Out(unsigned char byte, Outbox& echo) {
    echo.Put(static_cast<char>(byte));
    Move(byte);
}

// The column after `byte`, as Linux counts it where output is processed.
void LineEditor::Move(unsigned char byte) {
    if ((settings_.c_oflag & OPOST) == 0) return;
    if (byte == '\n') {
        if ((settings_.c_oflag & ONLCR) != 0) column_ = 0;
        line_column_ = column_;
    } else if (byte == '\r') {
        column_ = line_column_ = 0;
    } else if (byte == '\t') {
        column_ += 8 - (column_ & 7);
    } else if (byte == '\b') {
        column_ -= column_ > 0 ? 1 : 0;
    } else if (!IsControl(byte) && !Continues(byte)) {
        ++column_;
    }
}

void LineEditor::Output(const char* bytes, std::size_t size) {
    for (std::size_t at = 0; at < size; ++at) {
        Move(static_cast<unsigned char>(bytes[at]));
        if (bytes[at] == '\n') {
            prompt_size_ = 0;
        } else if (prompt_size_ < kPromptSize) {
            prompt_[prompt_size_++] = bytes[at];
        }
    }
}

void LineEditor::Redraw(Outbox& echo) {
    Out('\r', echo);
    for (std::size_t at = 0; at < prompt_size_; ++at) Out(static_cast<unsigned char>(prompt_[at]), echo);
    if (!Local(ECHO)) return;
    if (size_ > 0) line_column_ = column_;
    for (std::size_t at = 0; at < size_; ++at) Echo(static_cast<unsigned char>(line_[at]), echo);
}
