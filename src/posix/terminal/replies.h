// What a terminal sends back when the program asks it something, told apart
// from the keys the user types on the same stream. Terminals answer late,
// after an interrupt, or split across reads, so every read from the
// terminal passes through here for the program's whole life: an answer is
// never a choice and never an end of input.
#ifndef CHESSBOARD_POSIX_TERMINAL_REPLIES_H
#define CHESSBOARD_POSIX_TERMINAL_REPLIES_H

#include <cstddef>

#include "posix/terminal/questions.h"

// Each question to the terminal ends with a request for its attributes
// (ESC [ c), and terminals answer in the order asked: that answer
// (ESC [ ? 6 2 ; 2 2 c and the like) tells that every answer before it has
// come. One that comes before the position reports asked for is not the
// question's own: an earlier program's, left over. Answers are told by
// their form (kForms, in replies.cpp): control sequences with a private
// marker (the attributes, and DA2, DECRQM or kitty's keyboard flags, which
// the program never asks for), and strings (OSC, DCS, APC, PM and SOS,
// ended by ST or BEL, or by a bare ESC as urxvt ends them), which no key
// sends, are answers whenever they come; of them, the questions' readers
// take the attributes and the OSC strings, and the rest is dropped. A cursor
// position report (ESC [ row ; column R) is an answer once the program is
// to ask for a position, for the rest of its run, whatever came before it:
// answers come late, reordered or left from an earlier program, and no key
// can be told from them. So xterm's Ctrl-F3 (ESC [ 1 ; 5 R) counts as a
// report then; if no position was asked (a charset without the block), it
// stays a key. Answers may come in 8-bit form too, raw (CSI 0x9B, OSC
// 0x9D, ST 0x9C, and the other strings' introducers) or as UTF-8 (0xC2
// 0x9B ...); a raw one right after a
// typed 0xC2 reads as UTF-8. Where keys come in a multibyte charset, no
// byte of a character is taken for one: in UTF-8 only the UTF-8 form is an
// answer, and in GBK (GB18030), whose characters may start with any byte
// from 0x81 up, none is (a GBK terminal answers in 7-bit form). Malformed
// answers (a NUL in them, a negative number, ";;"), answers cut short by
// another (a string by ESC [ or ESC ]), and answers too long to be one are
// dropped whole, never keys. The answers about colours are kept.
//
// The charset of the keys: UTF-8, GBK and its kin, or any other.
enum class KeyCharset { kOther, kUtf8, kGbk };

class TerminalReplies {
public:
    static constexpr int kMaxQuestions = 4;          // kept track of; more are not expected
    static constexpr std::size_t kMaxSequence = 64;  // longer is no answer, its end included
    // What Filter may hold back from one call to the next: an answer, and
    // the byte after a bare ESC that tells it has ended.
    static constexpr std::size_t kMaxHeld = kMaxSequence + 1;

    // Nothing due, nothing seen; reports outside `window` are no positions.
    // The keys' charset stays as set.
    void Clear(WindowSize window);
    // What the answers have told.
    const TerminalAnswers& answers() const { return answers_; }
    void SetKeys(KeyCharset charset) { charset_ = charset; }
    // Position requests will be asked: a report is an answer from now on,
    // though none is read until a question has gone out. Answers that come
    // before the first question are an earlier program's, left over, and
    // are dropped.
    void Listen(bool positions) { positions_ = positions; }
    // One more question asked, with `reports` position requests in it.
    void Expect(int reports);
    int due() const { return asked_ - answered_; }
    // Every question has had an attributes answer, its own or an earlier
    // program's: answers still due (reports a terminal does not give) may
    // never come.
    bool Ended() const { return attributes_ >= asked_; }

    // Copies the keys among `size` bytes to `keys`, which has room for
    // size + kMaxHeld and may be the same buffer as `bytes`, up to
    // kMaxHeld bytes before it; returns how many. A sequence cut off at
    // the end waits for the next call.
    std::size_t Filter(const char* bytes, std::size_t size, char* keys);
    // A lone byte held as an answer's possible start (ESC), given out to
    // `keys` after all: the terminal has shown it as a typed key. How many.
    std::size_t TakeLoneByte(char* keys);

private:
    enum class Match {
        kIncomplete,
        kReport,
        kAttributes,
        kString,
        kStringEndedBefore,
        kMalformed,       // an answer all the same, dropped
        kCutShort,        // by the byte that came last
        kStringCutShort,  // by ESC and the byte that came last
        kOverlong,        // dropped up to its end
        kNone
    };
    enum class Discarding { kNothing, kControl, kString, kStringEscape };
    static constexpr int kMostDiscarded = 4096;
    Match Classify() const;
    Match ClassifyControl() const;
    Match ClassifyString() const;
    bool Discards(char byte);
    bool Starts(char byte) const;
    int ReportsAsked() const;
    void Normalize();
    void Step(char byte, char* keys, std::size_t& length);
    void TakeString();

    int asked_ = 0, answered_ = 0;            // questions, and attributes answers taken as theirs
    bool positions_ = false;                  // position requests will be asked
    int attributes_ = 0;                      // attributes answers of any kind
    int reports_by_end_[kMaxQuestions] = {};  // how many reports come before each question's end
    TerminalAnswers answers_{};
    char sequence_[kMaxHeld] = {};  // an answer begun but not ended
    // The same in 7-bit form, as it is read: 8-bit introducers and ends
    // written out with ESC.
    char normal_[2 * kMaxHeld] = {};
    std::size_t normal_size_ = 0;
    std::size_t sequence_size_ = 0;
    Discarding discarding_ = Discarding::kNothing;
    int discarded_ = 0;
    char last_discarded_ = 0;
    KeyCharset charset_ = KeyCharset::kOther;
};

#endif
