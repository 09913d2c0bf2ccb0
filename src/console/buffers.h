// The fixed buffers between the program and its standard streams: static
// storage, no heap. Each platform's console file fills and empties them.
#ifndef CHESSBOARD_CONSOLE_BUFFERS_H
#define CHESSBOARD_CONSOLE_BUFFERS_H

#include <cstddef>
#include <cstring>

#include "console/console.h"

// Output that waits to be shown. Large, so that files and pipes get few
// big writes.
class OutputBuffer {
public:
    static constexpr std::size_t kSize = std::size_t{64} * 1024;

    // Appends as much of `text` as there is room for, and returns the
    // rest: empty, or what is to follow once the buffer has been shown.
    const char* Append(const char* text) {
        const std::size_t size = std::strlen(text);
        const std::size_t piece = size < kSize - size_ ? size : kSize - size_;
        std::memcpy(bytes_ + size_, text, piece);
        size_ += piece;
        return text + piece;
    }
    const char* bytes() const { return bytes_; }
    std::size_t size() const { return size_; }
    void Clear() { size_ = 0; }

private:
    char bytes_[kSize] = {};
    std::size_t size_ = 0;
};

// Input read but not yet taken.
class InputBuffer {
public:
    static constexpr std::size_t kSize = std::size_t{64} * 1024;

    // Every byte read has been taken, and the input goes on: the next read
    // goes into room(), kSize bytes.
    bool NeedsRead() const { return at_ == size_ && !ended_; }
    char* room() { return bytes_; }
    // What that read returned: 0 or less, and the input has ended.
    void Filled(long size) {
        ended_ = size <= 0;
        at_ = 0;
        size_ = size > 0 ? static_cast<std::size_t>(size) : 0;
    }
    // The next byte (0 to 255), or console::kEndOfInput.
    int NextByte() { return at_ < size_ ? static_cast<unsigned char>(bytes_[at_++]) : console::kEndOfInput; }

private:
    char bytes_[kSize] = {};
    std::size_t at_ = 0, size_ = 0;
    bool ended_ = false;
};

#endif
