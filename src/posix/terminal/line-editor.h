// The user's line, edited by the program. While the program runs, the
// terminal's own line editing, echo and signal keys are off, so that its
// answers, whenever they come, wait in no line and are never shown; the
// keys are edited here instead, by the settings the user had, and shown as
// the terminal would have shown them. Linux's line editing is the model,
// down to its echo: the erase, kill, word-erase, end-of-file, line-end,
// literal-next and reprint keys where they are set (IEXTEN deciding the
// extended ones, and which of two keys set alike acts), UTF-8 characters
// where IUTF8 is set, upper case made lower where IUCLC is, control
// characters as ^X where ECHOCTL is set, a line of at most kLineSize bytes.
#ifndef CHESSBOARD_POSIX_TERMINAL_LINE_EDITOR_H
#define CHESSBOARD_POSIX_TERMINAL_LINE_EDITOR_H

#include <termios.h>

#include <cstddef>

#include "posix/terminal/outbox.h"

class LineEditor {
public:
    static constexpr std::size_t kLineSize = 4096;  // as Linux keeps a line, its end included
    static constexpr std::size_t kPromptSize = 256;
    enum class Step { kEditing, kLine, kEnd };  // a line is ready (line()), or the input has ended

    // Edits by `settings`, the user's; an empty line.
    void Begin(const termios& settings);
    // A key that the terminal has edited and shown itself, typed before the
    // program turned its editing off: put in the line as it is, a line end
    // handing the line over.
    Step Shown(unsigned char key);
    // Where the terminal had ended a line by end of file: the line handed
    // over without an end, or on an empty line the end of the input.
    Step ShownEndOfFile() const { return size_ == 0 ? Step::kEnd : Step::kLine; }
    // The keys put in the line by Shown, taken back into `out` (room for
    // kLineSize), to be edited and shown as typed: nobody showed them
    // (typed while a shell had echo off). How many.
    std::size_t Retract(char* out);
    // One key: the line edited, and what the terminal would show of it put
    // to `echo`. A signal key (Ctrl-C, Ctrl-\, Ctrl-Z) sets `signal` to
    // its signal; Ctrl-Z keeps the line, as line editors do.
    Step Key(unsigned char typed, Outbox& echo, int& signal);
    // The signal that `key` sends as the user's settings have it, or 0.
    int SignalOf(unsigned char key) const;
    // Whether lines are edited (ICANON); otherwise each key is a line.
    bool EditsLines() const { return Local(ICANON); }
    // Whether `key`, typed, hands a line over: a line end or end of file.
    bool HandsOver(unsigned char key) const { return EndsLine(key) || Is(key, VEOF); }
    // The line that is ready, its end included (none after end of file).
    const char* line() const { return line_; }
    std::size_t size() const { return size_; }
    // The line has been handed over: a new one begins.
    void NextLine() { size_ = 0; }

    // The program's own output, which moves the cursor that the echo goes
    // on from; the last line of it is the prompt.
    void Output(const char* bytes, std::size_t size);
    // The prompt's line shown again, with the keys typed so far: after a
    // stop, where the shell has written lines of its own.
    void Redraw(Outbox& echo);

private:
    enum class Erasing { kCharacter, kWord, kLine };
    bool Local(tcflag_t flag) const { return (settings_.c_lflag & flag) != 0; }
    bool Is(unsigned char key, int index) const;
    bool EndsLine(unsigned char key) const;
    bool Continues(unsigned char byte) const;
    unsigned char AsTakenIn(unsigned char key);
    int Mapped(unsigned char key) const;
    Step Raw(unsigned char key, Outbox& echo);
    Step Edit(unsigned char key, Outbox& echo);
    Step EndLine(unsigned char key, Outbox& echo);
    void Insert(unsigned char key, Outbox& echo);
    void Put(unsigned char key);
    void Erase(Erasing erasing, unsigned char key, Outbox& echo);
    bool EraseOne(Erasing erasing, bool& seen_word, Outbox& echo);
    void EraseTab(Outbox& echo);
    void Reprint(unsigned char key, Outbox& echo);
    void Out(unsigned char byte, Outbox& echo);
    void Echo(unsigned char key, Outbox& echo);
    void Move(unsigned char byte);

    termios settings_{};
    char line_[kLineSize] = {};
    std::size_t size_ = 0;
    bool literal_next_ = false;
    // The output's column as Linux counts it, and where the line began.
    unsigned column_ = 0, line_column_ = 0;
    char prompt_[kPromptSize] = {};
    std::size_t prompt_size_ = 0;
};

#endif
