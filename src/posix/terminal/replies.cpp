#include "posix/terminal/replies.h"

#include <cstring>

namespace {

const char kEscape = '\033';
// ST (ESC \) in 8-bit form, and the byte UTF-8 writes before each 8-bit form.
const char kSt = '\x9C', kUtf8C1 = '\xC2';

// The forms an answer comes in, a row each: the byte after ESC, the same
// form in one 8-bit byte, and what follows: a control sequence, up to a
// final byte, or a string, up to ST, BEL or a bare ESC.
enum class Body { kControl, kString };
struct Form {
    char introducer, eight_bit;
    Body body;
};
const Form kForms[] = {
    {'[', '\x9B', Body::kControl},  // CSI: reports, attributes, private answers
    {']', '\x9D', Body::kString},   // OSC: colours
    {'P', '\x90', Body::kString},   // DCS: XTVERSION, DECRQSS
    {'_', '\x9F', Body::kString},   // APC: kitty's graphics
    {'^', '\x9E', Body::kString},   // PM
    {'X', '\x98', Body::kString},   // SOS
};

// The form that `byte` introduces after ESC, or, `eight_bit`, on its own.
const Form* FormOf(char byte, bool eight_bit = false) {
    for (const Form& form : kForms) {
        if ((eight_bit ? form.eight_bit : form.introducer) == byte) return &form;
    }
    return nullptr;
}

bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

// What a control sequence holds between its start and its final byte:
// parameters (digits, ';', '?', '-' ...) and intermediates; and NUL, which
// has no place there, but slips into malformed answers.
bool InBody(char byte) {
    const unsigned char value = static_cast<unsigned char>(byte);
    return (value >= 0x20 && value <= 0x3F) || value == 0;
}

bool IsFinal(char byte) { return byte >= 0x40 && byte <= 0x7E; }

// A private marker, first in a control sequence's parameters: only
// terminals send such sequences, as answers; no key does.
bool IsPrivateMarker(char byte) { return byte >= 0x3C && byte <= 0x3F; }

// A byte that only a key sends, which no answer holds: a control
// character (Enter, Ctrl-C ...; not NUL, which slips into malformed
// answers, nor ESC and BEL, which end strings), DEL, or a byte of a
// character beyond ASCII (not 0xC2, which may start ST in UTF-8).
bool IsControlKey(char byte) {
    const unsigned char value = static_cast<unsigned char>(byte);
    if (value >= 0x80) return byte != kUtf8C1;
    return (value > 0 && value < 0x20 && byte != kEscape && byte != '\a') || value == 0x7F;
}

// An OSC string that has come as far as its number and ';' (ESC ] 10 ;):
// an answer's start, which no key sends.
bool OscBegun(const char* normal, std::size_t size) {
    if (size < 4 || normal[1] != ']') return false;
    std::size_t at = 2;
    while (at < size && IsDigit(normal[at])) ++at;
    return at > 2 && at < size && normal[at] == ';';
}

}  // namespace

// What can start an answer: ESC, or an 8-bit form where the keys' charset
// leaves room for one: raw in an 8-bit charset, in UTF-8 its own. In GBK,
// where any byte from 0x81 up may start a character, none.
bool TerminalReplies::Starts(char byte) const {
    if (byte == kEscape) return true;
    if (FormOf(byte, true) != nullptr) return charset_ == KeyCharset::kOther;
    return byte == kUtf8C1 && charset_ != KeyCharset::kGbk;
}

// All the position requests asked so far.
int TerminalReplies::ReportsAsked() const { return asked_ > 0 ? reports_by_end_[asked_ - 1] : 0; }

void TerminalReplies::Expect(int reports) {
    if (asked_ == kMaxQuestions) return;
    const int before = ReportsAsked();
    reports_by_end_[asked_++] = before + reports;
}

void TerminalReplies::Clear(WindowSize window) {
    asked_ = answered_ = attributes_ = 0;
    positions_ = false;
    answers_ = TerminalAnswers{};
    answers_.window = window;
    sequence_size_ = normal_size_ = 0;
    discarding_ = Discarding::kNothing;
}

// Writes the sequence in its 7-bit form into normal_. An answer keeps to
// one form: an 8-bit string ends in the same form of ST.
void TerminalReplies::Normalize() {
    std::size_t at = 0;
    const bool utf8 = sequence_size_ > 1 && sequence_[0] == kUtf8C1;
    const Form* const eight_bit_form = FormOf(utf8 ? sequence_[1] : sequence_[0], true);
    normal_size_ = 0;
    if (eight_bit_form != nullptr) {
        normal_[normal_size_++] = kEscape;
        normal_[normal_size_++] = eight_bit_form->introducer;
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
    if (sequence_size_ == 1) return Match::kIncomplete;
    if (normal_[0] != kEscape) return Match::kNone;  // 0xC2 that starts no 8-bit form
    const Form* const form = FormOf(normal_[1]);
    if (form == nullptr) return Match::kNone;
    if (form->body == Body::kString) return ClassifyString();
    if (normal_size_ == 2) return Match::kIncomplete;
    if (!IsPrivateMarker(normal_[2]) && ReportsAsked() == 0 && !positions_) return Match::kNone;
    return ClassifyControl();
}

// ESC [, a body and a final byte. Terminals answer a position request with
// ESC [ row ; column R, and the attributes request with ESC [ ? numbers c.
// Keys send other sequences (an arrow ESC [ A, F5 ESC [ 1 5 ~), but
// xterm's Ctrl-F3 is ESC [ 1 ; 5 R, which no byte tells from a report. So
// once a position has been asked, a sequence that ends in R is an answer,
// whatever it holds: a report if it holds two numbers, and otherwise
// dropped whole, since no key sends a malformed one. So is one cut short by
// the start of another, and one too long for an answer (up to its final
// byte). One with a private marker is an answer: ? numbers c ends a
// question, and any other (DA2, DECRQM, kitty's flags) is dropped. Any
// other sequence is keys.
TerminalReplies::Match TerminalReplies::ClassifyControl() const {
    const std::size_t size = normal_size_;
    const char last = normal_[size - 1];
    if (InBody(last)) return size < kMaxSequence ? Match::kIncomplete : Match::kOverlong;
    if (Starts(last) && size > 3) return Match::kCutShort;
    if (IsControlKey(last) && IsPrivateMarker(normal_[2])) return Match::kCutShort;  // as in a string
    if (IsPrivateMarker(normal_[2])) {
        if (normal_[2] != '?' || last != 'c') return Match::kMalformed;  // not asked for: dropped
        for (std::size_t at = 3; at + 1 < size; ++at) {
            if (!IsDigit(normal_[at]) && normal_[at] != ';') return Match::kMalformed;
        }
        return Match::kAttributes;
    }
    if (last != 'R') return Match::kNone;
    const char* digits = normal_ + 2;
    while (IsDigit(*digits)) ++digits;
    if (digits == normal_ + 2 || *digits++ != ';' || !IsDigit(*digits)) return Match::kMalformed;
    while (IsDigit(*digits)) ++digits;
    return digits == normal_ + size - 1 ? Match::kReport : Match::kMalformed;
}

// A string of printable characters. A bare ESC ends it whatever byte comes
// next, a control byte included: that byte is no longer part of it; but an
// ESC that starts another answer (ESC [, ESC ]) has cut it short. A NUL in
// it makes it malformed, not keys.
TerminalReplies::Match TerminalReplies::ClassifyString() const {
    const std::size_t size = normal_size_;
    const char last = normal_[size - 1];
    if (size > 3 && normal_[size - 2] == kEscape) {
        // No answer is empty: ESC _ ESC _ is Alt-_ twice, ESC ] ESC z
        // Alt-] then Alt-z, ESC _ ESC \\ Alt-_ then Alt-\\.
        if (size == 4) return Match::kNone;
        if (FormOf(last) != nullptr) return Match::kStringCutShort;
        // urxvt ends its OSC answers with a bare ESC; no other string ends
        // so, and ESC _ ESC z is Alt-_ then Alt-z.
        if (last != '\\') return normal_[1] == ']' ? Match::kStringEndedBefore : Match::kNone;
        return size <= kMaxSequence ? Match::kString : Match::kMalformed;  // too long by its ST
    }
    if (last == '\a') return size > 3 ? Match::kString : Match::kNone;  // ESC _ BEL: Alt-_ then Ctrl-G
    if (last == kEscape || last == kUtf8C1) {                           // the end, maybe
        return size <= kMaxSequence ? Match::kIncomplete : Match::kOverlong;
    }
    // A control key: an answer's start (an earlier program's, cut short)
    // ends there, dropped, and the key is a key; otherwise it was keys.
    if (IsControlKey(last)) return OscBegun(normal_, size) ? Match::kCutShort : Match::kNone;
    return size < kMaxSequence ? Match::kIncomplete : Match::kOverlong;
}

// Bytes of an answer too long to hold, dropped up to its end; false for a
// byte that ends no such answer, to be looked at afresh.
bool TerminalReplies::Discards(char byte) {
    if (++discarded_ > kMostDiscarded) discarding_ = Discarding::kNothing;
    switch (discarding_) {
        case Discarding::kNothing: return false;
        case Discarding::kControl:
            if (InBody(byte)) return true;
            discarding_ = Discarding::kNothing;
            return IsFinal(byte);
        case Discarding::kString: {
            // A control key, which no string holds, ends it unended.
            const unsigned char value = static_cast<unsigned char>(byte);
            if (value < 0x20 && byte != '\a' && byte != kEscape && byte != '\0') {
                discarding_ = Discarding::kNothing;
                return false;
            }
            // In UTF-8, ST is 0xC2 0x9C.
            const bool st = byte == kSt && (charset_ != KeyCharset::kUtf8 || last_discarded_ == kUtf8C1);
            last_discarded_ = byte;
            if (byte == '\a' || st) discarding_ = Discarding::kNothing;
            if (byte == kEscape) discarding_ = Discarding::kStringEscape;
            return true;
        }
        case Discarding::kStringEscape: discarding_ = Discarding::kNothing; return byte == '\\';
    }
    return false;
}

// A string's body, without its end (BEL, bare ESC or ST), to the readers
// of strings.
void TerminalReplies::TakeString() {
    if (normal_[1] != ']' || asked_ == 0) return;  // no string but OSC is asked for, and none before a question
    const char last = normal_[normal_size_ - 1];
    const std::size_t end = last == '\a' || last == kEscape ? 1 : 2;
    ReadAnswer(AnswerShape::kString, normal_ + 2, normal_size_ - 2 - end, answers_);
}

void TerminalReplies::Step(char byte, char* keys, std::size_t& length) {
    if (discarding_ != Discarding::kNothing && Discards(byte)) return;
    if (sequence_size_ == 0 && !Starts(byte)) {
        keys[length++] = byte;
        return;
    }
    sequence_[sequence_size_++] = byte;
    Normalize();
    switch (Classify()) {
        case Match::kIncomplete: return;
        case Match::kReport:  // its body without the final R
            if (asked_ > 0) ReadAnswer(AnswerShape::kPosition, normal_ + 2, normal_size_ - 3, answers_);
            sequence_size_ = 0;
            return;
        case Match::kAttributes:  // the next question's end, unless its reports are still to come
            sequence_size_ = 0;
            if (asked_ == 0) return;
            ++attributes_;
            if (answered_ < asked_ && answers_.reports >= reports_by_end_[answered_]) ++answered_;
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
        case Match::kMalformed: sequence_size_ = 0; return;
        case Match::kCutShort:  // by another answer, which this byte starts
            sequence_size_ = 0;
            return Step(byte, keys, length);
        case Match::kStringCutShort:  // by another answer, which its last two bytes start
            sequence_size_ = 0;
            Step(kEscape, keys, length);
            return Step(byte, keys, length);
        case Match::kOverlong:
            discarding_ = FormOf(normal_[1])->body == Body::kString ? Discarding::kString : Discarding::kControl;
            discarded_ = 0;
            last_discarded_ = 0;
            sequence_size_ = 0;
            return;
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

std::size_t TerminalReplies::TakeLoneByte(char* keys) {
    if (sequence_size_ != 1) return 0;
    keys[0] = sequence_[0];
    sequence_size_ = 0;
    return 1;
}
