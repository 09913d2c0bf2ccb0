#include "replies-posix.h"

#include <cstring>

namespace {

const char kEscape = '\033';
const int kUnboundedLimit = 9999;  // if the window's size is unknown

bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

// The number at `digits`, which does not overflow however long it is: a
// value over `limit` is limit + 1.
int BoundedNumber(const char*& digits, int limit) {
    int value = 0;
    for (; IsDigit(*digits); ++digits) {
        value = value > limit ? value : value * 10 + (*digits - '0');
    }
    return value > limit ? limit + 1 : value;
}

}  // namespace

void TerminalReplies::Clear(WindowSize window) {
    due_ = 0;
    rows_ = window.rows > 0 ? window.rows : kUnboundedLimit;
    columns_ = window.columns > 0 ? window.columns : kUnboundedLimit;
    reports_ = 0;
    sequence_size_ = 0;
    colours_ = ColourAnswers{};
}

// What the sequence that has come so far is, or may still become. An
// answer is at most kMaxSequence bytes, its end included.
TerminalReplies::Match TerminalReplies::Classify() const {
    const std::size_t size = sequence_size_;
    if (size == 1) return Match::kIncomplete;
    if (sequence_[1] == ']') return ClassifyString();
    if (sequence_[1] != '[') return Match::kNone;
    if (size == 2) return Match::kIncomplete;
    if (sequence_[2] == '?') return ClassifyAttributes();
    if (due_ == 0) return Match::kNone;
    std::size_t at = 2;
    while (at < size && IsDigit(sequence_[at])) ++at;
    const std::size_t first_digits = at - 2;
    if (at == size) return Incomplete();
    if (sequence_[at] != ';' || first_digits == 0) return Match::kNone;
    const std::size_t second = ++at;
    while (at < size && IsDigit(sequence_[at])) ++at;
    if (at == size) return Incomplete();
    return sequence_[at] == 'R' && at > second && at == size - 1 ? Match::kReport : Match::kNone;
}

TerminalReplies::Match TerminalReplies::Incomplete() const {
    return sequence_size_ < kMaxSequence ? Match::kIncomplete : Match::kNone;
}

// A string of printable characters. A bare ESC ends it whatever byte comes
// next, a control byte included: that byte is no longer part of it.
TerminalReplies::Match TerminalReplies::ClassifyString() const {
    const std::size_t size = sequence_size_;
    const char last = sequence_[size - 1];
    if (size > 3 && sequence_[size - 2] == kEscape) {
        if (last != '\\') return Match::kStringEndedBefore;
        return size <= kMaxSequence ? Match::kString : Match::kNone;
    }
    if (last == '\a') return Match::kString;
    if (last == kEscape) return size <= kMaxSequence ? Match::kIncomplete : Match::kNone;  // the end, maybe
    if (static_cast<unsigned char>(last) < 0x20) return Match::kNone;
    return Incomplete();
}

// ESC [ ? numbers separated by ';' c.
TerminalReplies::Match TerminalReplies::ClassifyAttributes() const {
    const std::size_t size = sequence_size_;
    std::size_t at = 3;
    while (at < size && (IsDigit(sequence_[at]) || sequence_[at] == ';')) ++at;
    if (at == size) return Incomplete();
    return sequence_[at] == 'c' && at == size - 1 ? Match::kAttributes : Match::kNone;
}

void TerminalReplies::TakeReport() {
    const char* digits = sequence_ + 2;
    CursorPosition position{BoundedNumber(digits, rows_), 0};
    ++digits;  // the ';'
    position.column = BoundedNumber(digits, columns_);
    const bool inside =
        position.row >= 1 && position.row <= rows_ && position.column >= 1 && position.column <= columns_;
    if (reports_ < kMaxReports) report_[reports_] = inside ? position : CursorPosition{0, 0};
    ++reports_;
}

// A string that answers about a colour: OSC 10 ; colour, OSC 11 ; colour
// or OSC 4 ; index ; colour, before its end.
void TerminalReplies::TakeString() {
    const char* text = sequence_ + 2;
    std::size_t size = sequence_size_ - 2;
    size -= sequence_[sequence_size_ - 1] == '\a' ? 1 : sequence_[sequence_size_ - 1] == kEscape ? 1 : 2;
    const char* const end = text + size;
    const int code = BoundedNumber(text, 99);
    if (text == end || *text != ';') return;
    ++text;
    if (code == 10) colours_.foreground = true;
    if (code == 11) colours_.background = true;
    if (code != 4) return;
    const int index = BoundedNumber(text, 16);
    const std::size_t name_size = static_cast<std::size_t>(end - text) - 1;
    if (index > 15 || text == end || *text != ';' || name_size >= ColourAnswers::kMaxName) return;
    std::memcpy(colours_.palette[index], text + 1, name_size);
    colours_.palette[index][name_size] = '\0';
}

void TerminalReplies::Step(char byte, char* keys, std::size_t& length) {
    if (sequence_size_ == 0 && byte != kEscape) {
        keys[length++] = byte;
        return;
    }
    sequence_[sequence_size_++] = byte;
    switch (Classify()) {
        case Match::kIncomplete: return;
        case Match::kReport:
            TakeReport();
            sequence_size_ = 0;
            return;
        case Match::kAttributes:
            if (due_ > 0) --due_;
            sequence_size_ = 0;
            return;
        case Match::kString:
            TakeString();
            sequence_size_ = 0;
            return;
        case Match::kStringEndedBefore:  // by a bare ESC: this byte starts afresh
            --sequence_size_;
            TakeString();
            sequence_size_ = 0;
            return Step(byte, keys, length);
        case Match::kNone: break;
    }
    // No answer after all: its first byte is a key, and the rest is looked
    // at again, since an answer may start inside it.
    char rest[kMaxHeld];
    const std::size_t rest_size = sequence_size_ - 1;
    std::memcpy(rest, sequence_ + 1, rest_size);
    keys[length++] = sequence_[0];
    sequence_size_ = 0;
    for (std::size_t at = 0; at < rest_size; ++at) Step(rest[at], keys, length);
}

std::size_t TerminalReplies::Filter(const char* bytes, std::size_t size, char* keys) {
    std::size_t length = 0;
    for (std::size_t at = 0; at < size; ++at) Step(bytes[at], keys, length);
    return length;
}
