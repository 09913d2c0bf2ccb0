#include "terminal-posix.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char kBlock[] = "\xE2\x96\x88";        // U+2588 FULL BLOCK
const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD REPLACEMENT CHARACTER
const std::size_t kUtf8Size = 3;             // of each of them

struct Rgb {
    int red, green, blue;
};

// The console's sixteen colours, numbered as `color` numbers them.
const Rgb kConsolePalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x80}, {0x00, 0x80, 0x00}, {0x00, 0x80, 0x80},
    {0x80, 0x00, 0x00}, {0x80, 0x00, 0x80}, {0x80, 0x80, 0x00}, {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80}, {0x00, 0x00, 0xFF}, {0x00, 0xFF, 0x00}, {0x00, 0xFF, 0xFF},
    {0xFF, 0x00, 0x00}, {0xFF, 0x00, 0xFF}, {0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xFF},
};

// Copies `size` bytes of UTF-8 to `out`, each full block twice, and
// returns the length written.
std::size_t CopyWidened(const char* text, std::size_t size, char* out) {
    std::size_t length = 0;
    for (std::size_t at = 0; at < size; ++at) {
        const bool block = size - at >= kUtf8Size && std::memcmp(text + at, kBlock, kUtf8Size) == 0;
        if (block) {
            std::memcpy(out + length, kBlock, kUtf8Size);
            length += kUtf8Size;
        }
        out[length++] = text[at];
    }
    return length;
}

// The colour of a `color X` command line, or -1. Like cmd, the command
// name and the digit may be in either case.
int ColourOf(const char* command_line) {
    if (strncasecmp(command_line, "color ", 6) != 0) return -1;
    const char digit = command_line[6];
    if (!std::isxdigit(static_cast<unsigned char>(digit)) || command_line[7] != '\0') return -1;
    return std::isdigit(static_cast<unsigned char>(digit)) ? digit - '0' : std::tolower(digit) - 'a' + 10;
}

}  // namespace

bool GbkToUtf8::Open(bool widen_blocks) {
    decoder_ = iconv_open("UTF-8", "GBK");
    widen_blocks_ = widen_blocks;
    pending_size_ = 0;
    return decoder_ != reinterpret_cast<iconv_t>(-1);
}

void GbkToUtf8::Close() { iconv_close(decoder_); }

std::size_t GbkToUtf8::Convert(const char* bytes, std::size_t size, char* utf8) {
    char input[kMaxPending + kMaxInput];
    std::memcpy(input, pending_, pending_size_);
    std::memcpy(input + pending_size_, bytes, size);
    char* in = input;
    std::size_t in_left = pending_size_ + size;
    pending_size_ = 0;

    // Decoded straight into `utf8`, unless the blocks are to be widened.
    char decoded[kMaxOutput];
    char* const start = widen_blocks_ ? decoded : utf8;
    char* out = start;
    std::size_t out_left = kMaxOutput;
    while (iconv(decoder_, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
        if (errno == EINVAL && in_left <= kMaxPending) {  // the input ends inside a character
            std::memcpy(pending_, in, in_left);
            pending_size_ = in_left;
            break;
        }
        // A byte that starts no character.
        std::memcpy(out, kReplacement, kUtf8Size);
        out += kUtf8Size;
        out_left -= kUtf8Size;
        ++in;
        --in_left;
    }
    const std::size_t decoded_size = static_cast<std::size_t>(out - start);
    return widen_blocks_ ? CopyWidened(decoded, decoded_size, utf8) : decoded_size;
}

bool ColourSequences(const char* command_line, char (&sequences)[kColourSequencesSize]) {
    const int colour = ColourOf(command_line);
    if (colour <= 0) return false;  // colour 0 is black on black
    const Rgb& rgb = kConsolePalette[colour];
    std::snprintf(sequences, sizeof sequences,
                  "\033]10;rgb:%02x/%02x/%02x\033\\"  // default foreground
                  "\033]11;rgb:00/00/00\033\\"        // default background
                  "\033[38;2;%d;%d;%d;48;2;0;0;0m",  // the text from now on
                  rgb.red, rgb.green, rgb.blue, rgb.red, rgb.green, rgb.blue);
    return true;
}
