#include "posix/gbk-to-terminal.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "console/square.h"

namespace {

const char kBlock[] = "\xE2\x96\x88";        // U+2588 FULL BLOCK in UTF-8
const char kGbkBlock[] = "\xA8\x80";         // and in GBK
const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD REPLACEMENT CHARACTER
const std::size_t kUtf8Size = 3;             // of each of them

// A C or POSIX locale says nothing of the terminal, which is all but
// certainly UTF-8. C libraries name its charset in several ways.
bool IsAscii(const char* codeset) {
    static const char* const kNames[] = {"ANSI_X3.4-1968", "ASCII", "US-ASCII", "646"};
    const std::size_t count = sizeof kNames / sizeof kNames[0];
    return std::any_of(kNames, kNames + count, [codeset](const char* name) { return strcasecmp(codeset, name) == 0; });
}

bool IsGbk(const char* codeset) {
    return strcasecmp(codeset, "GBK") == 0 || strcasecmp(codeset, "GB18030") == 0 || strcasecmp(codeset, "CP936") == 0;
}

// A byte that starts a two-byte GBK character.
bool IsGbkLead(char byte) {
    const unsigned char value = static_cast<unsigned char>(byte);
    return value >= 0x81 && value <= 0xFE;
}

bool IsUtf8(const char* codeset) { return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0; }

}  // namespace

bool GbkToTerminal::Open(const char* codeset) {
    const char* charset = IsAscii(codeset) ? "UTF-8" : codeset;
    gbk_terminal_ = IsGbk(charset);
    utf8_terminal_ = IsUtf8(charset);
    pending_size_ = 0;
    from_gbk_ = to_terminal_ = nullptr;
    if (gbk_terminal_) {
        SetFilled(1, kGbkBlock, 2);
        return true;
    }
    from_gbk_ = Opened(iconv_open("UTF-8", "GBK"));
    to_terminal_ = utf8_terminal_ ? nullptr : Opened(iconv_open(charset, "UTF-8"));
    if (from_gbk_ == nullptr || (!utf8_terminal_ && to_terminal_ == nullptr)) {
        Close();
        return false;
    }
    // How wide the C library says the terminal shows the full block.
    char block[kMaxEncoded];
    const std::size_t block_size = Block(block);
    std::mbstate_t state{};
    wchar_t wide = 0;
    const bool known = block_size > 0 && std::mbrtowc(&wide, block, block_size, &state) == block_size;
    SetFilled(known && wcwidth(wide) == 2 ? 1 : 2, block, block_size);
    return true;
}

void GbkToTerminal::Close() {
    if (from_gbk_ != nullptr) iconv_close(from_gbk_);
    if (to_terminal_ != nullptr) iconv_close(to_terminal_);
    from_gbk_ = to_terminal_ = nullptr;
}

std::size_t GbkToTerminal::Block(char (&out)[kMaxEncoded]) {
    if (!gbk_terminal_) return Encode(kBlock, kUtf8Size, out);
    std::memcpy(out, kGbkBlock, 2);
    return 2;
}

void GbkToTerminal::SetBlockAdvance(int columns) {
    const int blocks = BlocksPerSquare(columns);
    if (blocks < 0) return;
    char block[kMaxEncoded];
    const std::size_t block_size = blocks > 0 ? Block(block) : 0;
    SetFilled(blocks > 0 ? blocks : 2, block, block_size);
}

// A filled square: `copies` blocks, or as many "?" if there is none.
void GbkToTerminal::SetFilled(int copies, const char* block, std::size_t block_size) {
    filled_size_ = 0;
    for (int copy = 0; copy < copies; ++copy) {
        if (block_size == 0) {
            filled_[filled_size_++] = '?';
        } else {
            std::memcpy(filled_ + filled_size_, block, block_size);
            filled_size_ += block_size;
        }
    }
}

// Writes a filled square to `out` and returns its length.
std::size_t GbkToTerminal::PutFilled(char* out) const {
    std::memcpy(out, filled_, filled_size_);
    return filled_size_;
}

// One character of UTF-8 in the terminal's charset; 0 if it lacks it.
std::size_t GbkToTerminal::Encode(const char* utf8, std::size_t size, char* out) {
    if (utf8_terminal_) {
        std::memcpy(out, utf8, size);
        return size;
    }
    char* in = const_cast<char*>(utf8);
    char* encoded = out;
    std::size_t in_left = size;
    std::size_t out_left = kMaxEncoded;
    // Some C libraries write a stand-in of their own for a character the
    // charset lacks and count it as irreversible: that is lacking it too.
    if (iconv(to_terminal_, &in, &in_left, &encoded, &out_left) != 0) {
        iconv(to_terminal_, nullptr, nullptr, nullptr, nullptr);
        return 0;
    }
    return static_cast<std::size_t>(encoded - out);
}

// The GBK character at `bytes`, `size` of them left: how many bytes it
// takes, as the terminal's converter reads it, or 0 if the input ends
// inside it. Unless the terminal takes GBK as it is, its UTF-8 form goes
// to `utf8` (room for kUtf8Size), its length to `utf8_size`; a byte that
// starts no character is one, as U+FFFD.
std::size_t GbkToTerminal::Character(const char* bytes, std::size_t size, char* utf8, std::size_t& utf8_size) {
    const std::size_t most = IsGbkLead(bytes[0]) ? 2 : 1;
    if (size < most) return 0;
    if (gbk_terminal_) return most;
    char* in = const_cast<char*>(bytes);
    std::size_t in_left = most;
    char* decoded = utf8;
    std::size_t decoded_left = kUtf8Size;
    if (iconv(from_gbk_, &in, &in_left, &decoded, &decoded_left) == static_cast<std::size_t>(-1)) {
        iconv(from_gbk_, nullptr, nullptr, nullptr, nullptr);
        std::memcpy(utf8, kReplacement, kUtf8Size);
        utf8_size = kUtf8Size;
        return 1;
    }
    utf8_size = static_cast<std::size_t>(decoded - utf8);
    return most - in_left;
}

// A character at a time: the filled square is recognised here and nowhere
// else, at a character's start as the converter reads the text.
GbkToTerminal::Converted GbkToTerminal::Convert(const char* bytes, std::size_t size, char* out, bool stop_at_square) {
    char input[kMaxPending + kMaxInput];
    const std::size_t pending = pending_size_;
    std::memcpy(input, pending_, pending);
    std::memcpy(input + pending, bytes, size);
    const std::size_t input_size = pending + size;
    pending_size_ = 0;
    std::size_t length = 0;
    for (std::size_t at = 0; at < input_size;) {
        const bool filled = at + 1 < input_size && std::memcmp(input + at, kGbkBlock, 2) == 0;
        if (filled && stop_at_square) {  // the square waits for the measure
            pending_size_ = at < pending ? pending : 0;
            return Converted{at < pending ? 0 : at - pending, length};
        }
        char utf8[kUtf8Size];
        std::size_t utf8_size = 0;
        const std::size_t char_size = filled ? 2 : Character(input + at, input_size - at, utf8, utf8_size);
        if (char_size == 0) {  // the input ends inside a character
            pending_[pending_size_++] = input[at];
            break;
        }
        if (filled) {
            length += PutFilled(out + length);
        } else if (gbk_terminal_) {
            std::memcpy(out + length, input + at, char_size);
            length += char_size;
        } else {
            const std::size_t encoded = Encode(utf8, utf8_size, out + length);
            if (encoded == 0) out[length++] = '?';
            length += encoded;
        }
        at += char_size;
    }
    return Converted{size, length};
}
