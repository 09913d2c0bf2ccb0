// What a POSIX terminal needs in place of the Windows console: GBK text
// turned into UTF-8, and `color` turned into escape sequences.
#ifndef CHESSBOARD_TERMINAL_POSIX_H
#define CHESSBOARD_TERMINAL_POSIX_H

#include <iconv.h>

#include <cstddef>
#include <string>

// Decodes a stream of GBK bytes that may arrive a piece at a time.
class GbkToUtf8 {
public:
    // With `widen_blocks`, every full block becomes two, for a terminal that
    // shows it one column wide where the console shows it two.
    explicit GbkToUtf8(bool widen_blocks);
    ~GbkToUtf8();
    GbkToUtf8(const GbkToUtf8&) = delete;
    GbkToUtf8& operator=(const GbkToUtf8&) = delete;

    // False when the C library cannot convert GBK.
    bool usable() const;

    // The UTF-8 for `size` more bytes. A character split between two calls
    // is decoded whole in the second; a byte that is no GBK becomes U+FFFD.
    std::string Convert(const char* bytes, std::size_t size);

private:
    iconv_t decoder_;
    bool widen_blocks_;
    std::string pending_;  // the start of a character cut off by the last call
};

// The escape sequences that carry out a `color X` command line on a
// terminal: text colour X of the console palette on black, for the whole
// window (OSC 10 and 11) and for all text written from now on (SGR).
// Empty for any other command line, and for a colour the same as the
// background, which `color` refuses.
std::string ColourSequences(const char* command_line);

#endif
