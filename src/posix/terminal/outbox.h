// Bytes for the terminal that the conversation with it decides on, kept
// until its shell writes them: the echo of the keys, a question asked again,
// the prompt's line shown anew.
#ifndef CHESSBOARD_POSIX_TERMINAL_OUTBOX_H
#define CHESSBOARD_POSIX_TERMINAL_OUTBOX_H

#include <cstddef>
#include <cstring>

class Outbox {
public:
    static constexpr std::size_t kSize = std::size_t{64} * 1024;
    // The most that one key can add (a line of tabs killed), so that the
    // keys are edited only while this much is free.
    static constexpr std::size_t kMostOfOneKey = std::size_t{33} * 1024;

    void Put(char byte) {
        if (size_ < kSize) bytes_[size_++] = byte;
    }
    void Put(const char* bytes, std::size_t size) {
        const std::size_t room = kSize - size_;
        std::memcpy(bytes_ + size_, bytes, size < room ? size : room);
        size_ += size < room ? size : room;
    }
    bool HasRoomForAKey() const { return kSize - size_ >= kMostOfOneKey; }
    std::size_t size() const { return size_; }
    const char* bytes() const { return bytes_; }
    // The first `written` bytes have gone out.
    void Drop(std::size_t written) {
        const std::size_t taken = size_ < written ? size_ : written;
        std::memmove(bytes_, bytes_ + taken, size_ - taken);
        size_ -= taken;
    }

private:
    char bytes_[kSize] = {};
    std::size_t size_ = 0;
};

#endif
