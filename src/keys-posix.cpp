/*
 * Replays a terminal's line editing on raw keys, then brings the screen up to date. Clear must
 * come first, as it sets the marks that the rest relies on: bytes before line_start_ can no longer
 * be erased, bytes before shown_ are on the screen already, and wiped_ counts characters still to
 * be removed from it. Show changes none of these, so a second call would write the same output
 * again.
 */
#include "keys-posix.h"

#include <unistd.h>

namespace {

bool IsSpace(char key) { return key == ' ' || key == '\t'; }

// A byte that continues a UTF-8 character.
bool Continues(char key) { return (static_cast<unsigned char>(key) & 0xC0) == 0x80; }

}  // namespace

void TypedKeys::Clear(const termios& settings, std::size_t room) {
    settings_ = settings;
    size_ = line_start_ = shown_ = wiped_ = 0;
    room_ = room < kSize ? room : kSize;
    ended_ = false;
}

// Editing is over for these keys, so they bypass Step. Line ends are still tracked: after "ab\ncd"
// line_start_ is 3, and a later kill key erases only "cd".
void TypedKeys::TakeShown(const char* keys, std::size_t size) {
    for (std::size_t at = 0; at < size && !ended_; ++at) {
        Keep(static_cast<unsigned char>(keys[at]));
        if (keys[at] == '\n' || static_cast<unsigned char>(keys[at]) == EditingKey(VEOL)) line_start_ = size_;
    }
    shown_ = size_;
}

void TypedKeys::Take(const char* keys, std::size_t size) {
    for (std::size_t at = 0; at < size && !ended_; ++at) Step(static_cast<unsigned char>(keys[at]));
}

// The editing key c_cc[index], or -1 if it is disabled: no key matches it.
int TypedKeys::EditingKey(int index) const {
    // An int, so that -1 lies outside the 0 to 255 of the keys compared with it.
    const cc_t editing = settings_.c_cc[index];
    return editing != _POSIX_VDISABLE ? editing : -1;
}

void TypedKeys::Step(unsigned char key) {
    if ((settings_.c_lflag & ICANON) == 0) return Keep(key);  // a terminal that was not editing lines
    if (key == EditingKey(VERASE)) return EraseCharacter();
    if (key == EditingKey(VKILL)) return Erase(line_start_);
    if ((settings_.c_lflag & IEXTEN) != 0 && key == EditingKey(VWERASE)) return EraseWord();
    if (key == EditingKey(VEOF)) {
        // The key itself is not kept. After "ab" it makes both bytes final without a newline;
        // pressed again at once, it finds the line empty and ends the input.
        ended_ = size_ == line_start_;  // on an empty line, the end of input
        line_start_ = size_;
        return;
    }
    Keep(key);
    if (key == '\n' || key == EditingKey(VEOL)) line_start_ = size_;
}

void TypedKeys::Keep(unsigned char key) {
    if (!full()) bytes_[size_++] = static_cast<char>(key);
}

// A whole character, if the terminal takes UTF-8 as it edits.
void TypedKeys::EraseCharacter() {
    if (size_ == line_start_) return;
    std::size_t to = size_ - 1;
#ifdef IUTF8
    // For the bytes C3 A9, one character, the loop steps back from A9 to C3 and both go.
    if ((settings_.c_iflag & IUTF8) != 0) {
        while (to > line_start_ && Continues(bytes_[to])) --to;
    }
#endif
    Erase(to);
}

// The blanks before the cursor and the word before them.
void TypedKeys::EraseWord() {
    // With "ab cd  " on the line, the first loop moves from 7 to 5 and the second to 3, leaving
    // "ab ".
    std::size_t to = size_;
    while (to > line_start_ && IsSpace(bytes_[to - 1])) --to;
    while (to > line_start_ && !IsSpace(bytes_[to - 1])) --to;
    Erase(to);
}

void TypedKeys::Erase(std::size_t to) {
    // Only characters already on the screen need wiping, and continuation bytes add nothing to the
    // count. Lowering shown_ lets keys typed in their place be echoed.
    if (to < shown_) {
        for (std::size_t at = to; at < shown_; ++at) wiped_ += Continues(bytes_[at]) ? 0 : 1;
        shown_ = to;
    }
    size_ = to;
}

void TypedKeys::Show(const Writer& write) const {
    if ((settings_.c_lflag & ECHO) == 0) return;
#ifdef ECHOCTL
    const bool carets = (settings_.c_lflag & ECHOCTL) != 0;
#else
    const bool carets = false;
#endif
    char shown[512];
    std::size_t length = 0;
    const auto put = [&](char byte) {
        if (length == sizeof shown) {
            write(shown, length);
            length = 0;
        }
        shown[length++] = byte;
    };
    // Wiping comes before the echo, while the cursor still stands after the last shown key; each
    // round blanks one cell and ends on it.
    for (std::size_t i = 0; i < wiped_; ++i) {
        put('\b');
        put(' ');
        put('\b');
    }
    for (std::size_t at = shown_; at < size_; ++at) {
        const unsigned char key = static_cast<unsigned char>(bytes_[at]);
        const bool control = (key < 0x20 && key != '\n' && key != '\t') || key == 0x7F;
        if (carets && control) {
            put('^');
            // Flipping bit 0x40 gives the letter: 0x03 becomes ^C, and 0x7F becomes ^?.
            put(static_cast<char>(key ^ 0x40));
        } else {
            put(static_cast<char>(key));
        }
    }
    if (length > 0) write(shown, length);
}
