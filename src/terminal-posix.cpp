#include "terminal-posix.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

namespace {

const iconv_t kNoDecoder = reinterpret_cast<iconv_t>(-1);
const std::string kBlock = "\xE2\x96\x88";           // U+2588 FULL BLOCK
const std::string kReplacement = "\xEF\xBF\xBD";     // U+FFFD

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

void WidenBlocks(std::string& text) {
    for (std::size_t at = text.find(kBlock); at != std::string::npos; at = text.find(kBlock, at + 2 * kBlock.size())) {
        text.insert(at, kBlock);
    }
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

GbkToUtf8::GbkToUtf8(bool widen_blocks) : decoder_(iconv_open("UTF-8", "GBK")), widen_blocks_(widen_blocks) {}

GbkToUtf8::~GbkToUtf8() {
    if (usable()) iconv_close(decoder_);
}

bool GbkToUtf8::usable() const { return decoder_ != kNoDecoder; }

std::string GbkToUtf8::Convert(const char* bytes, std::size_t size) {
    std::string input = pending_ + std::string(bytes, size);
    pending_.clear();
    char* in = input.data();
    std::size_t in_left = input.size();
    std::string text;
    while (in_left > 0) {
        char chunk[256];
        char* out = chunk;
        std::size_t out_left = sizeof chunk;
        const bool done = iconv(decoder_, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1);
        text.append(chunk, out);
        if (done || errno == E2BIG) continue;
        if (errno == EINVAL) {  // the input ends inside a character
            pending_.assign(in, in_left);
            break;
        }
        text += kReplacement;  // EILSEQ: a byte that starts no character
        ++in;
        --in_left;
    }
    if (widen_blocks_) WidenBlocks(text);
    return text;
}

std::string ColourSequences(const char* command_line) {
    const int colour = ColourOf(command_line);
    if (colour <= 0) return "";  // colour 0 is black on black
    const Rgb& rgb = kConsolePalette[colour];
    char sequences[128];
    std::snprintf(sequences, sizeof sequences,
                  "\033]10;rgb:%02x/%02x/%02x\033\\"  // default foreground
                  "\033]11;rgb:00/00/00\033\\"        // default background
                  "\033[38;2;%d;%d;%d;48;2;0;0;0m",  // the text from now on
                  rgb.red, rgb.green, rgb.blue, rgb.red, rgb.green, rgb.blue);
    return sequences;
}
