// Fuzzes the reply filter against a model of what must come out: the keys
// unchanged and in order, the answers never keys, however the bytes are cut
// into reads. The first byte chooses how the rest is read:
// - even: a recipe of keys and answers (ModelStream), cut into reads, whose
//   keys must come out exactly; with bit 2 set, no position was asked; bits
//   3 and 4 choose the keys' charset (any, UTF-8, GBK);
// - 3 (mod 4): a terminal's bytes as they came, marked (Marked): keys and
//   answers in turn, each ended by a NUL. The marks must hold (every answer
//   one that the filter must take, no key that it could take for one), or
//   the input is passed over; then the keys must come out exactly. Real
//   terminals' answers are kept so, as `printf` writes them.
// - 1 (mod 4): bytes as they stand, cut into reads: the filter must not
//   fail, nor give out more than it took, and bytes without ESC (or an
//   8-bit introducer, or 0xC2 that may start one) are all keys.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "posix/terminal/replies.h"

namespace {

const int kQuestions = 4;
const KeyCharset kCharsets[] = {KeyCharset::kOther, KeyCharset::kUtf8, KeyCharset::kGbk};

// Takes bytes from the fuzzer's input, zero once it has run out.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ == size_; }
    unsigned Next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
};

std::string Printable(Input& input, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(0x20 + input.Next() % 0x5F);
    return text;
}

// The 8-bit introducers, raw: CSI, OSC, DCS, APC, PM and SOS.
const char kEightBit[] = "\x9B\x9D\x90\x9F\x9E\x98";
bool IsEightBit(char byte) { return byte != '\0' && std::string(kEightBit).find(byte) != std::string::npos; }

// What follows ESC to start a string: OSC, DCS, APC, PM and SOS.
const char kStrings[] = "]P_^X";
bool StartsAString(char byte) { return byte != '\0' && std::string(kStrings).find(byte) != std::string::npos; }
// Whether a byte after a bare ESC that ended a string would make it ST, or
// the start of another answer.
bool AfterEscapeMatters(char byte) { return byte == '\\' || byte == '\x9C' || byte == '[' || StartsAString(byte); }

// A stream of keys (any byte but ESC and the 8-bit introducers) and
// answers as terminals send them, and the keys alone, as the filter must
// give them out.
struct ModelStream {
    std::string bytes, keys;
};

// How an answer is written: 7-bit, 8-bit, or 8-bit in UTF-8; a string's
// introducers in the order of kStrings.
struct Form {
    const char *csi, *st;
    const char* strings[5];
};
const Form kForms[] = {{"\033[", "\033\\", {"\033]", "\033P", "\033_", "\033^", "\033X"}},
                       {"\x9B", "\x9C", {"\x9D", "\x90", "\x9F", "\x9E", "\x98"}},
                       {"\xC2\x9B", "\xC2\x9C", {"\xC2\x9D", "\xC2\x90", "\xC2\x9F", "\xC2\x9E", "\xC2\x98"}}};

// A key as typed in `charset`: in GBK one byte below 0x80 or a whole
// character; elsewhere any byte, but in UTF-8 no C1 control's second byte
// after 0xC2.
std::string Key(Input& input, KeyCharset charset, const std::string& before) {
    char key = static_cast<char>(input.Next());
    if (charset == KeyCharset::kGbk && (key & 0x80) != 0) {
        const char trail = static_cast<char>(0x40 + input.Next() % 0xBF);
        return std::string{static_cast<char>(0x81 + (key & 0x7F) % 0x7E), trail == '\x7F' ? 'k' : trail};
    }
    const bool after_c2 = !before.empty() && before.back() == '\xC2';
    const bool raw_c1 = IsEightBit(key);
    if (key == '\033' || (raw_c1 && (charset != KeyCharset::kUtf8 || after_c2))) key = 'k';
    return std::string(1, key);
}

// `reports_are_answers` if the questions asked for a position: then a
// report is an answer for the rest of the run; otherwise it is a key. The
// keys come in `charset`, and the answers in the forms it leaves room for:
// 7-bit always, raw 8-bit in an 8-bit charset, 8-bit in UTF-8 but in GBK.
ModelStream Build(Input& input, bool reports_are_answers, KeyCharset charset) {
    ModelStream stream;
    // A backslash (or 8-bit ST) now would make that end ST, and [ or ] the
    // start of another answer, which cuts the string short.
    bool after_bare_escape = false;
    while (!input.done()) {
        std::string answer;
        const unsigned kind = input.Next() % 7;
        // After a typed 0xC2, a raw 8-bit answer would read as one in UTF-8.
        const bool after_c2 = !stream.bytes.empty() && stream.bytes.back() == '\xC2';
        unsigned form_index = input.Next() % 3;
        const bool unfit = (charset == KeyCharset::kUtf8 && form_index == 1) ||
                           (charset == KeyCharset::kGbk && form_index != 0) || (after_c2 && form_index == 1);
        if (unfit) form_index = 0;
        switch (kind) {
            case 0: {
                std::string key = Key(input, charset, stream.bytes);
                if (after_bare_escape && AfterEscapeMatters(key[0])) key = "k";
                stream.bytes += key;
                stream.keys += key;
                after_bare_escape = false;
                continue;
            }
            case 1:  // a cursor report, which is keys where no position was asked: in 7-bit form, as a key sends it
                if (!reports_are_answers) form_index = 0;
                answer = std::string(kForms[form_index].csi) + std::to_string(1 + input.Next() % 24) + ";" +
                         std::to_string(1 + input.Next() % 80) + "R";
                if (!reports_are_answers) stream.keys += answer;
                break;
            case 2:
                answer = std::string(kForms[form_index].csi) + "?" + std::to_string(input.Next()) + ";" +
                         std::to_string(input.Next()) + "c";
                break;
            case 3: {  // one not asked for, with a private marker: DA2, DECRQM, kitty's flags
                const char* const kinds[] = {">1;4000;29c", "?2004;1$y", "?0u", "<0;1;1M"};
                answer = std::string(kForms[form_index].csi) + kinds[input.Next() % 4];
                break;
            }
            default: {  // a string, ended by ST, BEL or (OSC alone, as urxvt ends it) a bare ESC, at most 64 bytes in
                        // all (7-bit)
                const Form& form = kForms[form_index];
                const unsigned ending = input.Next() % 3;
                const unsigned string_kind = input.Next() % 5;
                const unsigned end = ending == 2 && kStrings[string_kind] != ']' ? 0 : ending;
                // No answer is empty.
                answer = form.strings[string_kind] + Printable(input, 1 + input.Next() % (end == 0 ? 60 : 61));
                answer += end == 0 ? form.st : end == 1 ? "\a" : "\033";
            }
        }
        stream.bytes += answer;
        after_bare_escape = answer.back() == '\033';
    }
    // A typed 0xC2 last waits for what follows, which may make it an answer's start.
    if (!stream.bytes.empty() && stream.bytes.back() == '\xC2') {
        stream.bytes += 'k';
        stream.keys += 'k';
    }
    return stream;
}

// An answer in its 7-bit form: an 8-bit string's every ST written out
// with ESC, so that one inside it shows.
std::string SevenBit(const std::string& answer) {
    for (const Form& form : kForms) {
        const std::size_t csi = std::string(form.csi).size();
        if (answer.compare(0, csi, form.csi) == 0) return "\033[" + answer.substr(csi);
        for (std::size_t kind = 0; kind < 5; ++kind) {
            const std::size_t introducer = std::string(form.strings[kind]).size();
            if (answer.compare(0, introducer, form.strings[kind]) != 0) continue;
            std::string text = std::string("\033") + kStrings[kind] + answer.substr(introducer);
            const std::string st = form.st;
            for (std::size_t at = 2; (at = text.find(st, at)) != std::string::npos; at += 2) {
                text.replace(at, st.size(), "\033\\");
            }
            return text;
        }
    }
    return answer;
}

bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

// At `at`, one or more digits, then `end`; `at` is left after `end`.
bool Digits(const std::string& text, std::size_t& at, char end) {
    const std::size_t first = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    return at > first && at < text.size() && text[at++] == end;
}

// A private marker, which only terminals put first in a control sequence.
bool IsPrivateMarker(char byte) { return byte >= 0x3C && byte <= 0x3F; }

// What terminals answer, as the filter must know it, in any form: a cursor
// report (if `reports_are_answers`), the attributes or another control
// sequence with a private marker, or a string of printable ASCII, not
// empty, ended by BEL, ST or (an OSC string) a bare ESC; 64 bytes at most
// in 7-bit form.
bool IsAnswer(const std::string& given, bool reports_are_answers) {
    const std::string answer = SevenBit(given);
    if (answer.size() < 3 || answer.size() > 64 || answer[0] != '\033') return false;
    if (StartsAString(answer[1])) {
        const bool by_st = answer.compare(answer.size() - 2, 2, "\033\\") == 0;
        const bool by_bare_escape = answer.back() == '\033' && answer[1] == ']';
        if (!by_st && answer.back() != '\a' && !by_bare_escape) return false;
        const std::size_t end = answer.size() - (by_st ? 2 : 1);
        if (end <= 2) return false;  // no answer is empty
        for (std::size_t at = 2; at < end; ++at) {
            const unsigned char value = static_cast<unsigned char>(answer[at]);
            if (value < 0x20 || value >= 0x7F) return false;  // printable ASCII alone
        }
        return true;
    }
    if (answer[1] != '[') return false;
    if (IsPrivateMarker(answer[2])) {
        for (std::size_t at = 3; at + 1 < answer.size(); ++at) {
            const unsigned char value = static_cast<unsigned char>(answer[at]);
            if (value < 0x20 || value > 0x3F) return false;
        }
        return answer.back() >= 0x40 && answer.back() <= 0x7E;
    }
    std::size_t at = 2;
    return reports_are_answers && Digits(answer, at, ';') && Digits(answer, at, 'R') && at == answer.size();
}

// What a control sequence holds before its final byte, NUL included.
bool InBody(char byte) {
    const unsigned char value = static_cast<unsigned char>(byte);
    return (value >= 0x20 && value <= 0x3F) || value == 0;
}

// Whether the control sequence (ESC [) at `at` is one that the filter takes
// out: one with a private marker, or, if `reports_are_answers`, one that ends
// in R (malformed or not), is cut short by the start of another, or is too
// long for an answer. Where it ends with the keys, MayBecomeAnswer tells.
bool TakenOut(const std::string& keys, std::size_t at, bool reports_are_answers) {
    const std::size_t body = at + 2;
    if (body < keys.size() && IsPrivateMarker(keys[body])) return true;
    if (!reports_are_answers) return false;
    std::size_t end = body;
    while (end < keys.size() && InBody(keys[end])) ++end;
    if (end - at >= 64) return true;
    if (end == keys.size()) return false;
    const char last = keys[end];
    const bool another = last == '\033' || IsEightBit(last) || last == '\xC2';
    return last == 'R' || (end > body && another);
}

// Keys that no answer could start inside: no string, no sequence that the
// filter takes out, and no 8-bit introducer.
bool AreKeys(const std::string& keys, bool reports_are_answers) {
    if (keys.find_first_of(kEightBit) != std::string::npos) return false;
    for (std::size_t at = keys.find('\033'); at != std::string::npos; at = keys.find('\033', at + 1)) {
        const char next = at + 1 < keys.size() ? keys[at + 1] : '\0';
        if (StartsAString(next) || (next == '[' && TakenOut(keys, at, reports_are_answers))) return false;
    }
    return true;
}

// Whether the end of a stream, from its last ESC, may still become an
// answer: the filter holds it, waiting for more.
bool MayBecomeAnswer(const std::string& keys, bool reports_are_answers) {
    if (!keys.empty() && keys.back() == '\xC2') return true;  // an 8-bit form in UTF-8, maybe
    const std::size_t escape = keys.rfind('\033');
    if (escape == std::string::npos) return false;
    const std::string tail = keys.substr(escape + 1);
    if (tail.empty()) return true;
    if (tail[0] != '[') return false;
    if (tail.size() == 1) return true;  // the attributes, maybe
    if (!IsPrivateMarker(tail[1]) && !reports_are_answers) return false;
    std::size_t at = 1;
    while (at < tail.size() && InBody(tail[at])) ++at;
    return at == tail.size();
}

// Whether `bytes` end inside the body of a control sequence (ESC [ and at
// least one byte of it), which the start of an answer after them would cut
// short: the filter drops it then.
bool EndsInABody(const std::string& bytes) {
    const std::size_t escape = bytes.rfind('\033');
    if (escape == std::string::npos || escape + 2 >= bytes.size() || bytes[escape + 1] != '[') return false;
    for (std::size_t at = escape + 2; at < bytes.size(); ++at) {
        if (!InBody(bytes[at])) return false;
    }
    return true;
}

// Keys and answers in turn, each ended by a NUL: the stream, and its keys.
// False where a mark is wrong. Real terminals' answers are kept this way.
bool Marked(const std::string& marked, ModelStream& stream) {
    const bool reports_are_answers = true;  // real terminals' answers, asked for positions
    bool answer = false;
    std::string part;
    for (std::size_t at = 0; at < marked.size(); answer = !answer) {
        std::size_t end = marked.find('\0', at);
        if (end == std::string::npos) end = marked.size();
        part = marked.substr(at, end - at);
        if (answer ? !IsAnswer(part, reports_are_answers) : !AreKeys(part, reports_are_answers)) return false;
        if (answer && EndsInABody(stream.bytes)) return false;
        // A bare ESC that ends a string makes ESC \ with a backslash (or an
        // 8-bit ST) after it, and another answer's start with [ or ].
        const bool bare_end = !stream.bytes.empty() && stream.bytes.back() == '\033';
        if (bare_end && !part.empty() && AfterEscapeMatters(part[0])) return false;
        // After a typed 0xC2, a raw 8-bit answer would read as one in UTF-8.
        const bool after_c2 = !stream.bytes.empty() && stream.bytes.back() == '\xC2';
        if (after_c2 && !part.empty() && IsEightBit(part[0])) return false;
        stream.bytes += part;
        if (!answer) stream.keys += part;
        at = end + 1;
    }
    // Keys last, where the filter may be holding their end, waiting.
    return !answer || !MayBecomeAnswer(part, reports_are_answers);
}

// Feeds `bytes` to a new filter, after kQuestions questions (with two
// position requests each, if `positions_asked`), in reads of the sizes that
// `input` gives.
std::string Filter(const std::string& bytes,
                   bool positions_asked,
                   Input& input,
                   KeyCharset charset = KeyCharset::kOther) {
    TerminalReplies replies;
    replies.Clear(WindowSize{24, 80});
    replies.SetKeys(charset);
    for (int i = 0; i < kQuestions; ++i) replies.Expect(positions_asked ? 2 : 0);
    std::string keys;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t piece = std::min<std::size_t>(bytes.size() - at, 1 + input.Next() % 64);
        char buffer[TerminalReplies::kMaxHeld + 64];
        const std::size_t size = replies.Filter(bytes.data() + at, piece, buffer);
        if (size > piece + TerminalReplies::kMaxHeld) std::abort();
        keys.append(buffer, size);
        at += piece;
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Input input(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        const bool positions_asked = (data[0] & 4) == 0;
        const KeyCharset charset = kCharsets[(data[0] >> 3) % 3];
        const ModelStream stream = Build(input, positions_asked, charset);
        Input cuts(data, size);
        if (Filter(stream.bytes, positions_asked, cuts, charset) != stream.keys) std::abort();
    } else if (data[0] % 4 == 3) {
        ModelStream stream;
        if (!Marked(std::string(reinterpret_cast<const char*>(data + 1), size - 1), stream)) return -1;  // not kept
        Input cuts(data, size);
        if (Filter(stream.bytes, true, cuts) != stream.keys) std::abort();
    } else {
        const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
        Input cuts(data, size);
        const std::string keys = Filter(bytes, true, cuts);
        const bool nothing_starts_an_answer =
            bytes.find_first_of(std::string(kEightBit) + "\033\xC2") == std::string::npos;
        if (nothing_starts_an_answer && keys != bytes) std::abort();
    }
    return 0;
}
