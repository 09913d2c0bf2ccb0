// What a POSIX terminal needs in place of the Windows console: GBK text
// turned into UTF-8, and `color` turned into escape sequences. Plain C
// buffers only: nothing here may need the C++ runtime library, whose loading
// would cost more than a whole run of the program.
#ifndef CHESSBOARD_TERMINAL_POSIX_H
#define CHESSBOARD_TERMINAL_POSIX_H

#include <iconv.h>

#include <cstddef>

// Decodes a stream of GBK bytes that may arrive a piece at a time. It has
// no constructor, so that it can live in static storage for as long as
// standard output does.
class GbkToUtf8 {
public:
    static constexpr std::size_t kMaxInput = 256;
    static constexpr std::size_t kMaxPending = 4;
    // Any byte, pending or new, becomes at most three bytes of UTF-8, and so
    // does each byte of a full block that is widened.
    static constexpr std::size_t kMaxOutput = 3 * (kMaxInput + kMaxPending);

    // With `widen_blocks`, every full block becomes two, for a terminal that
    // shows it one column wide where the console shows it two. False when
    // the C library cannot decode GBK.
    bool Open(bool widen_blocks);
    void Close();

    // Decodes `size` more bytes, at most kMaxInput, into `utf8`, which has
    // room for kMaxOutput, and returns the length of the UTF-8. A character
    // split between two calls is decoded whole in the second; a byte that
    // is no GBK becomes U+FFFD.
    std::size_t Convert(const char* bytes, std::size_t size, char* utf8);

private:
    iconv_t decoder_;
    bool widen_blocks_;
    char pending_[kMaxPending];  // the start of a character cut off by the last call
    std::size_t pending_size_;
};

// Room for the escape sequences of any `color` command line.
constexpr std::size_t kColourSequencesSize = 96;

// Writes into `sequences` what carries out a `color X` command line on a
// terminal: text colour X of the console palette on black, for the whole
// window (OSC 10 and 11) and for all text written from now on (SGR). False,
// with nothing written, for any other command line and for a colour the
// same as the background, which `color` refuses.
bool ColourSequences(const char* command_line, char (&sequences)[kColourSequencesSize]);

#endif
