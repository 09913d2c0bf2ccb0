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

// The length of the UTF-8 character that starts with `lead`.
std::size_t Utf8Length(char lead) {
    const unsigned char byte = static_cast<unsigned char>(lead);
    return byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
}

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
    advance_due_ = false;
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

// The filled square is the only place where the GBK text is looked at
// character by character; the text between squares is converted whole.
GbkToTerminal::Converted GbkToTerminal::Convert(const char* bytes, std::size_t size, char* out) {
    char input[kMaxPending + kMaxInput];
    const std::size_t pending = pending_size_;
    std::memcpy(input, pending_, pending);
    std::memcpy(input + pending, bytes, size);
    const std::size_t input_size = pending + size;
    pending_size_ = 0;
    std::size_t length = 0;
    std::size_t text = 0;  // where the text since the last square begins
    std::size_t at = 0;
    for (; at < input_size; at += IsGbkLead(input[at]) ? 2 : 1) {
        const bool lead = IsGbkLead(input[at]);
        if (lead && at + 1 == input_size) break;  // the input ends inside a character
        if (!lead || std::memcmp(input + at, kGbkBlock, 2) != 0) continue;
        length += ConvertText(input + text, at - text, out + length);
        text = at + 2;
        if (advance_due_) {  // the square waits for the measure
            pending_size_ = at < pending ? pending : 0;
            return Converted{at < pending ? 0 : at - pending, length};
        }
        length += PutFilled(out + length);
    }
    length += ConvertText(input + text, std::min(at, input_size) - text, out + length);
    if (at < input_size) pending_[pending_size_++] = input[at];
    return Converted{size, length};
}

// Text without filled squares and without a character cut off at its end.
std::size_t GbkToTerminal::ConvertText(const char* bytes, std::size_t size, char* out) {
    if (gbk_terminal_) {
        std::memcpy(out, bytes, size);
        return size;
    }
    char* in = const_cast<char*>(bytes);
    std::size_t in_left = size;

    // First to UTF-8, where a byte that starts no character is U+FFFD.
    char utf8[kUtf8Size * (kMaxPending + kMaxInput)];
    char* decoded = utf8;
    std::size_t decoded_left = sizeof utf8;
    while (iconv(from_gbk_, &in, &in_left, &decoded, &decoded_left) == static_cast<std::size_t>(-1)) {
        std::memcpy(decoded, kReplacement, kUtf8Size);
        decoded += kUtf8Size;
        decoded_left -= kUtf8Size;
        ++in;
        --in_left;
    }

    // Then a character at a time to the terminal's charset.
    std::size_t length = 0;
    for (const char* at = utf8; at < decoded;) {
        const std::size_t char_size = Utf8Length(*at);
        const std::size_t encoded = Encode(at, char_size, out + length);
        if (encoded == 0) out[length++] = '?';
        length += encoded;
        at += char_size;
    }
    return length;
}
