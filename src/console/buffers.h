// The fixed buffers between the program and its standard streams: static
// storage, no heap. Each platform's console file says how they are filled
// and emptied.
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

    // Appends `text`; whenever the buffer is full, what it holds goes to
    // `show(bytes, size)` first.
    template <typename Show>
    void Append(const char* text, Show show) {
        for (std::size_t size = std::strlen(text); size > 0;) {
            if (size_ == kSize) Drain(show);
            const std::size_t piece = size < kSize - size_ ? size : kSize - size_;
            std::memcpy(bytes_ + size_, text, piece);
            size_ += piece;
            text += piece;
            size -= piece;
        }
    }

    // Hands all that the buffer holds to `show(bytes, size)`.
    template <typename Show>
    void Drain(Show show) {
        if (size_ > 0) show(bytes_, size_);
        size_ = 0;
    }

private:
    char bytes_[kSize];
    std::size_t size_ = 0;
};

// Input read but not yet taken.
class InputBuffer {
public:
    static constexpr std::size_t kSize = std::size_t{64} * 1024;
    // The next byte (0 to 255). When none is left, `read(buffer, size)`
    // fills the buffer again; once it returns 0 or less, the input has
    // ended, and console::kEndOfInput is all that follows.
    template <typename Read>
    int Next(Read read) {
        if (at_ == size_ && !ended_) {
            const long size = read(bytes_, kSize);
            ended_ = size <= 0;
            at_ = 0;
            size_ = size > 0 ? static_cast<std::size_t>(size) : 0;
        }
        return at_ < size_ ? static_cast<unsigned char>(bytes_[at_++]) : console::kEndOfInput;
    }

private:
    char bytes_[kSize];
    std::size_t at_ = 0, size_ = 0;
    bool ended_ = false;
};

#endif
