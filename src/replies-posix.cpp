#include "replies-posix.h"

#include <cstring>

namespace {

const char kEscape = '\033';
const int kUnboundedLimit = 9999;  // if the window's size is unknown
// The 8-bit forms of ESC [ (CSI), ESC ] (OSC) and ESC \ (ST), sent as they
// are, or in UTF-8 after kUtf8C1.
const char kCsi = '\x9B', kOsc = '\x9D', kSt = '\x9C', kUtf8C1 = '\xC2';

// What can start an answer.
bool Starts(char byte) { return byte == kEscape || byte == kCsi || byte == kOsc || byte == kUtf8C1; }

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

// All the position requests asked so far.
int TerminalReplies::ReportsAsked() const { return asked_ > 0 ? reports_by_end_[asked_ - 1] : 0; }

void TerminalReplies::Expect(int reports) {
    if (asked_ == kMaxQuestions) return;
    const int before = ReportsAsked();
    reports_by_end_[asked_++] = before + reports;
}

void TerminalReplies::Clear(WindowSize window) {
    asked_ = answered_ = 0;
    rows_ = window.rows > 0 ? window.rows : kUnboundedLimit;
    columns_ = window.columns > 0 ? window.columns : kUnboundedLimit;
    reports_ = 0;
    sequence_size_ = normal_size_ = 0;
    colours_ = ColourAnswers{};
}

// Writes the sequence in its 7-bit form into normal_. An answer keeps to
// one form: an 8-bit string ends in the same form of ST.
void TerminalReplies::Normalize() {
    std::size_t at = 0;
    const bool utf8 = sequence_size_ > 1 && sequence_[0] == kUtf8C1;
    const char introducer = utf8 ? sequence_[1] : sequence_[0];
    normal_size_ = 0;
    if (introducer == kCsi || introducer == kOsc) {
        normal_[normal_size_++] = kEscape;
        normal_[normal_size_++] = introducer == kCsi ? '[' : ']';
        at = utf8 ? 2 : 1;
    }
    const bool eight_bit = normal_size_ > 0;
    for (; at < sequence_size_; ++at) {
        const bool utf8_end = utf8 && sequence_[at] == kUtf8C1 && at + 1 < sequence_size_ && sequence_[at + 1] == kSt;
        if (eight_bit && ((!utf8 && sequence_[at] == kSt) || utf8_end)) {
            normal_[normal_size_++] = kEscape;
            normal_[normal_size_++] = '\\';
            at += utf8_end ? 1 : 0;
        } else {
            normal_[normal_size_++] = sequence_[at];
        }
    }
}

// What the sequence that has come so far is, or may still become. An
// answer is at most kMaxSequence bytes, its end included.
TerminalReplies::Match TerminalReplies::Classify() const {
    const std::size_t size = normal_size_;
    if (sequence_size_ == 1) return Match::kIncomplete;
    if (normal_[0] != kEscape) return Match::kNone;  // 0xC2 that starts no 8-bit form
    if (normal_[1] == ']') return ClassifyString();
    if (normal_[1] != '[') return Match::kNone;
    if (size == 2) return Match::kIncomplete;
    if (normal_[2] == '?') return ClassifyAttributes();
    if (ReportsAsked() == 0) return Match::kNone;
    std::size_t at = 2;
    while (at < size && IsDigit(normal_[at])) ++at;
    const std::size_t first_digits = at - 2;
    if (at == size) return Incomplete();
    if (normal_[at] != ';' || first_digits == 0) return Match::kNone;
    const std::size_t second = ++at;
    while (at < size && IsDigit(normal_[at])) ++at;
    if (at == size) return Incomplete();
    return normal_[at] == 'R' && at > second && at == size - 1 ? Match::kReport : Match::kNone;
}

TerminalReplies::Match TerminalReplies::Incomplete() const {
    return normal_size_ < kMaxSequence ? Match::kIncomplete : Match::kNone;
}

// A string of printable characters. A bare ESC ends it whatever byte comes
// next, a control byte included: that byte is no longer part of it.
TerminalReplies::Match TerminalReplies::ClassifyString() const {
    const std::size_t size = normal_size_;
    const char last = normal_[size - 1];
    if (size > 3 && normal_[size - 2] == kEscape) {
        if (last != '\\') return Match::kStringEndedBefore;
        return size <= kMaxSequence ? Match::kString : Match::kNone;
    }
    if (last == '\a') return Match::kString;
    if (last == kEscape || last == kUtf8C1) {  // the end, maybe
        return size <= kMaxSequence ? Match::kIncomplete : Match::kNone;
    }
    if (static_cast<unsigned char>(last) < 0x20) return Match::kNone;
    return Incomplete();
}

// ESC [ ? numbers separated by ';' c.
TerminalReplies::Match TerminalReplies::ClassifyAttributes() const {
    const std::size_t size = normal_size_;
    std::size_t at = 3;
    while (at < size && (IsDigit(normal_[at]) || normal_[at] == ';')) ++at;
    if (at == size) return Incomplete();
    return normal_[at] == 'c' && at == size - 1 ? Match::kAttributes : Match::kNone;
}

void TerminalReplies::TakeReport() {
    const char* digits = normal_ + 2;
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
    const char* text = normal_ + 2;
    std::size_t size = normal_size_ - 2;
    const char last = normal_[normal_size_ - 1];
    size -= last == '\a' || last == kEscape ? 1 : 2;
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
    if (sequence_size_ == 0 && !Starts(byte)) {
        keys[length++] = byte;
        return;
    }
    sequence_[sequence_size_++] = byte;
    Normalize();
    switch (Classify()) {
        case Match::kIncomplete: return;
        case Match::kReport:
            TakeReport();
            sequence_size_ = 0;
            return;
        case Match::kAttributes:  // the next question's end, unless its reports are still to come
            if (answered_ < asked_ && reports_ >= reports_by_end_[answered_]) ++answered_;
            sequence_size_ = 0;
            return;
        case Match::kString:
            TakeString();
            sequence_size_ = 0;
            return;
        case Match::kStringEndedBefore:  // by a bare ESC: this byte starts afresh
            --sequence_size_;
            Normalize();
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
