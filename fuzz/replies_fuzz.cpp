// Fuzzes the reply filter against a model of what must come out: the keys
// unchanged and in order, the answers never keys, however the bytes are cut
// into reads. The first byte chooses how the rest is read:
// - even: a recipe of keys and answers (ModelStream), cut into reads, whose
//   keys must come out exactly;
// - odd: bytes as they stand (a terminal's answers, or anything), cut into
//   reads: the filter must not fail, nor give out more than it took, and
//   bytes without ESC are all keys.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "replies-posix.h"

namespace {

const int kQuestions = 4;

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

// A stream of keys (any byte but ESC) and answers as terminals send them,
// and the keys alone, as the filter must give them out.
struct ModelStream {
    std::string bytes, keys;
};

ModelStream Build(Input& input) {
    ModelStream stream;
    int due = kQuestions;
    bool after_bare_escape = false;  // a backslash now would make that end ST
    while (!input.done()) {
        std::string answer;
        switch (input.Next() % 6) {
            case 0: {
                char key = static_cast<char>(input.Next());
                if (key == '\033' || (after_bare_escape && key == '\\')) key = 'k';
                stream.bytes += key;
                stream.keys += key;
                after_bare_escape = false;
                continue;
            }
            case 1:  // a cursor report: an answer only while one is due
                answer =
                    "\033[" + std::to_string(1 + input.Next() % 24) + ";" + std::to_string(1 + input.Next() % 80) + "R";
                if (due == 0) stream.keys += answer;
                break;
            case 2:
                answer = "\033[?" + std::to_string(input.Next()) + ";" + std::to_string(input.Next()) + "c";
                if (due > 0) --due;
                break;
            default: {  // a string, ended by ST, BEL or a bare ESC, at most 64 bytes in all
                const unsigned end = input.Next() % 3;
                answer = "\033]" + Printable(input, input.Next() % (end == 0 ? 61 : 62));
                answer += end == 0 ? "\033\\" : end == 1 ? "\a" : "\033";
            }
        }
        stream.bytes += answer;
        after_bare_escape = answer.back() == '\033';
    }
    return stream;
}

// Feeds `bytes` to a new filter in reads of the sizes that `input` gives.
std::string Filter(const std::string& bytes, Input& input) {
    static TerminalReplies replies;
    replies.Clear(24, 80);
    for (int i = 0; i < kQuestions; ++i) replies.Expect();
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
        const ModelStream stream = Build(input);
        Input cuts(data, size);
        if (Filter(stream.bytes, cuts) != stream.keys) std::abort();
    } else {
        const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
        Input cuts(data, size);
        const std::string keys = Filter(bytes, cuts);
        if (bytes.find('\033') == std::string::npos && keys != bytes) std::abort();
    }
    return 0;
}
