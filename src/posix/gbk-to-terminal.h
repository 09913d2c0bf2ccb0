// What a POSIX terminal needs in place of the Windows console: GBK text in
// the terminal's own charset, in fixed buffers.
#ifndef CHESSBOARD_POSIX_GBK_TO_TERMINAL_H
#define CHESSBOARD_POSIX_GBK_TO_TERMINAL_H

#include <iconv.h>

#include <cstddef>

#include "posix/terminal/loop.h"

// Turns a stream of GBK bytes, which may arrive a piece at a time, into the
// charset of the current locale (LC_CTYPE).
class GbkToTerminal {
public:
    static constexpr std::size_t kMaxInput = kConvertInput;
    static constexpr std::size_t kMaxPending = kConvertPending;
    static constexpr std::size_t kMaxEncoded = ::kMaxEncoded;
    static constexpr std::size_t kMaxOutput = kConvertOutput;

    // Prepares to write to a terminal whose charset is `codeset`
    // (nl_langinfo(CODESET)); a C locale's ASCII is taken for UTF-8, and
    // GBK, GB18030 and CP936 get the bytes as they are. False when the C
    // library cannot convert GBK to it.
    bool Open(const char* codeset);
    void Close();
    // The terminal's charset, as Open found it.
    bool Utf8() const { return utf8_terminal_; }
    bool Gbk() const { return gbk_terminal_; }

    // The full block in the terminal's charset, written to `out`; its
    // length, or 0 if the charset lacks it.
    std::size_t Block(char (&out)[kMaxEncoded]);

    // Each filled square is two columns wide, as on the console. Until the
    // terminal has been measured, the C library's width of the full block
    // (wcwidth) tells whether to write it once or twice; a GBK terminal
    // gets it once. Once measured, its cursor's advance after one full
    // block decides (BlocksPerSquare); an advance that tells nothing
    // changes nothing.
    void SetBlockAdvance(int columns);

    // What one call converted: the input bytes taken, all of them unless it
    // stopped at a filled square, and the output's length.
    struct Converted {
        std::size_t taken, length;
    };
    // Converts `size` more bytes, at most kMaxInput, into `out`, which has
    // room for kMaxOutput; if `stop_at_square`, only those before the next
    // filled square (while the terminal is being asked for the advance). A
    // character split between two calls is converted whole in the second; a
    // byte that is no GBK, and a character that the charset lacks, become "?".
    Converted Convert(const char* bytes, std::size_t size, char* out, bool stop_at_square = false);

private:
    // What iconv_open returned, or null if it could not convert.
    static iconv_t Opened(iconv_t converter) {
        return converter == reinterpret_cast<iconv_t>(-1) ? nullptr : converter;  // NOLINT(performance-no-int-to-ptr)
    }
    std::size_t Encode(const char* utf8, std::size_t size, char* out);
    std::size_t Character(const char* bytes, std::size_t size, char* utf8, std::size_t& utf8_size);
    void SetFilled(int copies, const char* block, std::size_t block_size);
    std::size_t PutFilled(char* out) const;

    // Null where there is none, so that a converter at namespace scope is
    // constant-initialised, with no code at start-up.
    iconv_t from_gbk_ = nullptr;     // GBK to UTF-8
    iconv_t to_terminal_ = nullptr;  // UTF-8 to the terminal's charset, unless that is UTF-8
    bool utf8_terminal_ = false;
    bool gbk_terminal_ = false;
    char filled_[2 * kMaxEncoded] = {};  // a filled square, as the terminal gets it
    std::size_t filled_size_ = 0;
    char pending_[kMaxPending] = {};  // the start of a character cut off by the last call
    std::size_t pending_size_ = 0;
};

#endif
