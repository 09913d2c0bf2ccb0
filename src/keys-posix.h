// Keys typed while the program waits for the terminal's answers. The
// terminal's line editing is off meanwhile, so that no answer waits in a
// line for its end; the keys are edited here instead, as the terminal's
// settings say it would have, and shown once the wait is over.
#ifndef CHESSBOARD_KEYS_POSIX_H
#define CHESSBOARD_KEYS_POSIX_H

#include <termios.h>

#include <cstddef>

#include "buffers.h"

// Writes bytes to the terminal at once, through `write(context, bytes,
// size)`, which returns 0 or an errno value.
struct Writer {
    int (*write)(void* context, const char* bytes, std::size_t size);
    void* context;
    int operator()(const char* bytes, std::size_t size) const { return write(context, bytes, size); }
};

// If the terminal edits lines (ICANON), lines ended by Enter are final;
// the line still being typed can be erased a character (erase), a word
// (word erase, if the settings have IEXTEN) or whole (kill), and end of
// file (Ctrl-D) hands it over as it stands, or, on an empty line, ends the
// input: keys after that are no input.
class TypedKeys {
public:
    static constexpr std::size_t kSize = InputBuffer::kSize;

    // Nothing typed yet; the keys are edited by `settings`, and at most
    // `room` of them (up to kSize) are kept.
    void Clear(const termios& settings, std::size_t room);

    // Keys that the terminal has edited and shown already, typed before its
    // line editing was turned off: whole lines, or the line begun.
    void TakeShown(const char* keys, std::size_t size);
    // Keys typed while it was not editing them, edited here.
    void Take(const char* keys, std::size_t size);
    // The input has ended (Ctrl-D on an empty line, typed before).
    void End() { ended_ = true; }

    std::size_t room() const { return room_ - size_; }
    bool full() const { return size_ == room_; }
    bool ended() const { return ended_; }
    const char* bytes() const { return bytes_; }
    std::size_t size() const { return size_; }

    // Shows what the terminal has not: a shown key erased since is wiped
    // out, and the keys not shown are echoed as the terminal would have
    // (control characters as ^X if it shows them so), if it echoes.
    void Show(const Writer& write) const;

private:
    void Step(unsigned char key);
    void Keep(unsigned char key);
    int EditingKey(int index) const;
    void EraseCharacter();
    void EraseWord();
    void Erase(std::size_t to);

    termios settings_;
    char bytes_[kSize];
    std::size_t size_, room_;
    std::size_t line_start_;  // where the line being typed starts
    std::size_t shown_;       // how many keys, from the first, the terminal shows
    std::size_t wiped_;       // shown keys erased since
    bool ended_;
};

#endif
