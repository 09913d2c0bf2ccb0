#include "posix/terminal/conversation.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

const Milliseconds kGrace = 50;       // after the last byte, while bytes still come
const Milliseconds kMostGrace = 250;  // past the patience, at most

}  // namespace

bool Conversation::Begin(const Opening& opening, const Measurement& what) {
    replies_.Clear(opening.window);
    if (what.glyph_size > kMaxGlyph) return false;
    // Keys waiting in a terminal that is not the input are another
    // program's (the shell's): the answers would queue behind them, and
    // reading up to the answers would take them. Such a terminal is not asked.
    if (!opening.edits && opening.waiting > 0) return false;
    edits_ = opening.edits;
    saved_ = opening.settings;
    if (what.glyph_size > 0) std::memcpy(glyph_, what.glyph, what.glyph_size);
    block_ = Measurement{glyph_, what.glyph_size, false};
    question_size_ = Question(what, question_, reports_);
    replies_.Listen(reports_ > 0);
    phase_ = Phase::kReady;
    // The terminal turns Enter into a line end itself, quiet or not. Where
    // its keys are not the input, the editor still tells its signal keys.
    termios edited = opening.settings;
    edited.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    editor_.Begin(edited);
    return true;
}

void Conversation::Typed(const TypedAhead& typed) {
    in_lines_ = typed.in_lines;
    waiting_ = typed.waiting;
    // The terminal counts no end of file's mark among its whole lines: at
    // most as many marks as it held bytes beyond them. A NUL beyond that
    // count was typed.
    marks_left_ = typed.waiting > typed.in_lines ? typed.waiting - typed.in_lines : 0;
    lines_taken_ = in_lines_ == 0;  // no whole line to take: nothing typed ahead is edited again
}

// The question goes out: the patience starts.
void Conversation::GoesOut(Milliseconds now) {
    phase_ = Phase::kAsked;
    start_ = now;
}

// Not while keys typed ahead wait unread: the answers would queue behind
// them, and reading up to the answers would take the user's lines from
// the shell.
bool Conversation::Ask(Milliseconds now) {
    if (phase_ != Phase::kReady || taken_ < waiting_) return false;
    replies_.Expect(reports_);
    GoesOut(now);
    outbox_.Put(question_, question_size_);
    return true;
}

void Conversation::Output(const char* bytes, std::size_t size) {
    if (!edits()) return;
    editor_.Output(bytes, size);
    // Keys shown before this output was: typed before its prompt.
    for (std::size_t at = keys_at_; at < keys_size_; ++at) {
        if (origin_[at] == Origin::kEchoed) origin_[at] = Origin::kEchoedBeforeOutput;
    }
}

// The keys from `at` on move `by` places: forward, or back over those
// before them.
void Conversation::MoveKeys(std::size_t at, long by) {
    const std::size_t size = keys_size_ - at;
    std::memmove(keys_ + at + by, keys_ + at, size);
    std::memmove(origin_ + at + by, origin_ + at, size);
    keys_size_ = static_cast<std::size_t>(static_cast<long>(keys_size_) + by);
}

// Keys added to those kept; those beyond the room are dropped, as a full
// terminal drops them.
void Conversation::Keep(const char* keys, std::size_t size, Origin origin) {
    const std::size_t kept = std::min(size, kKeysRoom - keys_size_);
    std::memcpy(keys_ + keys_size_, keys, kept);
    std::fill(origin_ + keys_size_, origin_ + keys_size_ + kept, origin);
    keys_size_ += kept;
}

// Keys typed while the program runs. Where the terminal did not edit
// lines, it would have shown each key as it came and handed it over as a
// line of its own: so each is edited at once, shown now and kept as a
// line, and a signal key acts now.
void Conversation::KeepTyped(const char* keys, std::size_t size) {
    if (!edits() || editor_.EditsLines()) return Keep(keys, size, Origin::kTyped);
    for (std::size_t at = 0; at < size; ++at) {
        int signal = 0;
        const auto key = static_cast<unsigned char>(keys[at]);
        if (editor_.SignalOf(key) != 0) FlushEcho();
        const LineEditor::Step step = editor_.Key(key, outbox_, signal);
        if (signal != 0) KeySent(signal);
        if (step == LineEditor::Step::kLine) Keep(editor_.line(), editor_.size(), Origin::kEchoed);
        editor_.NextLine();
    }
}

// The keys of whole lines that ended no line were pushed to the terminal's
// reader unshown, as a shell that had echo off left them: edited as typed,
// at `at`, ahead of the keys there.
void Conversation::Retype(std::size_t at) {
    lines_taken_ = true;
    char line[LineEditor::kLineSize];
    const std::size_t size = std::min(editor_.Retract(line), kKeysRoom - keys_size_);
    MoveKeys(at, static_cast<long>(size));
    std::memcpy(keys_ + at, line, size);
    std::fill(origin_ + at, origin_ + at + size, Origin::kTyped);
}

// A signal key in the line begun before the question cannot have been
// shown: the terminal, editing lines then, would have sent its signal,
// unless literal next came before it. It was typed as the terminal was
// made quiet.
bool Conversation::TypedSinceQuiet(unsigned char key) const {
    const auto is = [&](int index) {
        return saved_.c_cc[index] != _POSIX_VDISABLE && key == saved_.c_cc[index];
    };
    const bool literal =
        (saved_.c_lflag & IEXTEN) != 0 && saved_.c_cc[VLNEXT] != _POSIX_VDISABLE && last_shown_ == saved_.c_cc[VLNEXT];
    return (saved_.c_lflag & ISIG) != 0 && !literal && (is(VINTR) || is(VQUIT) || is(VSUSP));
}

// One byte read: the keys it completes kept, tagged with where they come
// from; a key typed ahead is one that the terminal held before the start.
void Conversation::Take(char byte) {
    const std::size_t from = keys_size_;
    const std::size_t position = taken_;
    // A NUL among the whole lines typed ahead may be the mark that an end
    // of file left there, while the count leaves room for one.
    const bool may_be_mark = byte == '\0' && position < waiting_ && position <= in_lines_ && marks_left_ > 0;
    // A lone ESC typed ahead, then that mark: the terminal ended the line
    // there, so the ESC, which it showed as ^[, is a key of that line, not
    // an answer's start.
    char escape[1];
    if (may_be_mark && replies_.TakeLoneByte(escape) == 1) Keep(escape, 1, Origin::kShown);
    char keys[TerminalReplies::kMaxHeld + 1];
    const std::size_t size = replies_.Filter(&byte, 1, keys);
    if (position >= waiting_) {
        KeepTyped(keys, size);
        return;
    }
    const bool one_key = size == 1;
    const auto key = static_cast<unsigned char>(one_key ? keys[0] : 0);
    if (one_key && position >= in_lines_ && TypedSinceQuiet(key)) {
        waiting_ = position;  // what was shown ends before it
        Keep(keys, size, Origin::kTyped);
        return;
    }
    ++taken_;
    last_shown_ = key;
    // The mark belongs to the whole lines, which do not count it.
    const bool mark = may_be_mark && one_key && key == '\0';
    if (mark) {
        ++in_lines_;
        --marks_left_;
    }
    // A lone ESC held as an answer's start, once all is read, was shown as a key.
    const bool all_read = taken_ == waiting_;
    const std::size_t lone = all_read ? replies_.TakeLoneByte(keys + size) : 0;
    Keep(keys, size + lone, mark ? Origin::kEndOfFile : Origin::kShown);
    if (!lines_taken_ && !mark && position >= in_lines_) Retype(from);  // the begun line's first key
}

// Once every answer has come: the advance, or the question asked again.
void Conversation::Answered() {
    if (!Asked() || replies_.due() > 0) return;
    const int advance = AdvanceFrom(replies_.answers(), phase_ == Phase::kAskedAgain);
    if (advance != kAskAgain) {
        advance_ = advance;
        phase_ = Phase::kMeasured;
        return;
    }
    phase_ = Phase::kAskedAgain;
    char question[kQuestionSize];
    int reports = 0;
    outbox_.Put(question, Question(block_, question, reports));
    replies_.Expect(reports);
}

void Conversation::KeySent(int signal) {
    if (signal_count_ < kMaxSignals) signals_[signal_count_++] = signal;
}

// Signal keys typed among the keys kept from `from` on act at once, as the
// terminal would have made them act: a program waiting for the answers
// before it draws is interrupted, stopped or ended there.
void Conversation::SignalKeysFrom(std::size_t from) {
    for (std::size_t at = from; at < keys_size_;) {
        const auto key = static_cast<unsigned char>(keys_[at]);
        if (origin_[at] != Origin::kTyped || editor_.SignalOf(key) == 0) {
            ++at;
            continue;
        }
        int signal = 0;
        FlushEcho();
        editor_.Key(key, outbox_, signal);
        MoveKeys(at + 1, -1);
        KeySent(signal);
    }
}

// A signal key flushes the output that the terminal has not shown yet, as
// the terminal does unless NOFLSH is set: the echo held back by Ctrl-S.
void Conversation::FlushEcho() {
    if ((saved_.c_lflag & NOFLSH) == 0) outbox_.Drop(unshown_);
    unshown_ = 0;
}

void Conversation::Received(Milliseconds now, const char* bytes, std::size_t size, Reading reading) {
    unshown_ = outbox_.size();  // still to be written when these keys came
    if (keys_at_ > 0) {         // the keys already edited make room for these
        MoveKeys(keys_at_, -static_cast<long>(keys_at_));
        keys_at_ = 0;
    }
    const std::size_t from = keys_size_;
    for (std::size_t at = 0; at < size; ++at) {
        Take(bytes[at]);
        Answered();
    }
    if (keys_size_ > from) last_key_ = now;
    last_byte_ = now - start_;
    // Signal keys act wherever the terminal is quiet, its keys the input or not.
    if (reading == Reading::kMeanwhile) SignalKeysFrom(from);
    unshown_ = 0;
}

// The next kept key, edited, or taken as the terminal had edited it.
LineEditor::Step Conversation::TakeKey() {
    int signal = 0;
    const Origin origin = origin_[keys_at_];
    const auto key = static_cast<unsigned char>(keys_[keys_at_++]);
    const LineEditor::Step step = origin == Origin::kTyped       ? editor_.Key(key, outbox_, signal)
                                  : origin == Origin::kEndOfFile ? editor_.ShownEndOfFile()
                                                                 : editor_.Shown(key);
    if (signal != 0) KeySent(signal);
    if (step != LineEditor::Step::kEditing) line_typed_before_ = origin != Origin::kTyped && origin != Origin::kEchoed;
    return step;
}

Conversation::Taken Conversation::TakeLine(char* buffer, std::size_t size, std::size_t& length) {
    for (;;) {
        while (keys_at_ < keys_size_) {
            if (!outbox_.HasRoomForAKey() || signal_count_ > 0) return Taken::kFlush;
            const LineEditor::Step step = TakeKey();
            if (step == LineEditor::Step::kEditing) continue;
            length = step == LineEditor::Step::kLine ? std::min(editor_.size(), size) : 0;
            std::memcpy(buffer, editor_.line(), length);
            editor_.NextLine();
            return step == LineEditor::Step::kLine ? Taken::kLine : Taken::kEnd;
        }
        keys_at_ = keys_size_ = 0;
        // Whole lines typed before the start that ended no line, all read
        // now, are edited first.
        if (lines_taken_ || taken_ < in_lines_ || taken_ != waiting_) {
            // The echo goes out before the next read: keys read meanwhile are edited first.
            return outbox_.size() > 0 || signal_count_ > 0 ? Taken::kFlush : Taken::kRead;
        }
        Retype(0);
    }
}

// The question has gone out, and its answers are not all in.
bool Conversation::Asked() const { return phase_ == Phase::kAsked || phase_ == Phase::kAskedAgain; }

// Nothing read yet: the grace after the last byte has run out by the patience.
void Conversation::AwaitBegins() { last_byte_ = -kGrace; }

// Keys kept whose last one hands no line over: the user was typing a line
// as the program read it.
bool Conversation::LineBegun() const {
    if (!active() || !editor_.EditsLines() || keys_size_ == keys_at_) return false;
    return !editor_.HandsOver(static_cast<unsigned char>(keys_[keys_size_ - 1]));
}

Milliseconds Conversation::AwaitFor(Milliseconds now) const {
    const Milliseconds answers = AnswersFor(now);
    if (answers >= 0 || !LineBegun()) return answers;
    return std::max(last_key_ + patience_ - now, Milliseconds{0});
}

Milliseconds Conversation::AnswersFor(Milliseconds now) const {
    if (!Asked() || replies_.due() == 0) return -1;
    const Milliseconds elapsed = now - start_;
    // Past the patience, the rest of the answers is read only while it may still come.
    if (replies_.Ended() && elapsed >= patience_) return -1;
    const Milliseconds until = std::min(std::max(patience_, last_byte_ + kGrace), patience_ + kMostGrace);
    // Past the patience, what has come already is still read: answers
    // behind a long paste, say.
    return std::max(until - elapsed, Milliseconds{0});
}

int Conversation::TakeSignal() {
    if (signal_count_ == 0) return 0;
    const int signal = signals_[0];
    std::copy(signals_ + 1, signals_ + signal_count_, signals_);
    --signal_count_;
    return signal;
}
