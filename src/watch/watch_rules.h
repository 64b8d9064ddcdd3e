// The rules of nuvop's watch of the clipboard that need no Windows: how a
// record ends, which texts are written again, how long a busy clipboard is waited
// for, and when the viewer chain has stopped bringing news.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "watch/text_digest.h"

namespace nuvo {

// How each text written by the watch is ended.
enum class RecordEnd {
    kLine,  // CR LF, unless the text already ends with LF
    kZero,  // one zero, always: a clipboard text holds none, so records are exact
};

// What follows text in its record; wide: text is UTF-16LE and so is the end
// (a zero unit, or CR LF as units). A text that ends in a lone CR is no line
// end yet and gets CR LF.
std::string_view RecordSuffix(std::string_view text, RecordEnd end, bool wide);

// The last text read, against which the next one is compared, so that one
// copy is written once however many notifications it brings. Changes that are
// not written (no text, private content) leave it as it was: the records
// never show that something came between two equal texts. It keeps the
// text's digest, not the text.
class RecordFilter {
public:
    // Whether a text of size bytes may equal the last one taken: only then
    // need its digest be known before it is written.
    bool MayRepeat(std::uint64_t size) const { return seen_ && size == last_.size; }
    // Whether the text of digest is to be written: true unless it equals the
    // last text taken; takes it as the last either way.
    bool Take(const TextDigest& digest);
    bool Take(std::string_view text) { return Take(DigestOf(text)); }

private:
    bool seen_ = false;
    TextDigest last_;
};

// The wait before the attempt-th retry (from 0) to open a busy clipboard:
// short at first, for a reader that closes soon, then no more than 50 ms.
unsigned BusyRetryDelay(unsigned attempt);

// The viewer chain's health, from samples of the clipboard's sequence number
// taken every kChainCheckMs: a neighbour that exits without leaving the chain
// or does not pass messages on cuts off the viewers behind it, whose
// notifications then stop while the clipboard goes on changing.
inline constexpr unsigned kChainCheckMs = 250;

class ChainCheck {
public:
    explicit ChainCheck(std::uint32_t sequence) : handled_(sequence) {}

    struct Sample {
        bool read;  // a change that no one has handled: read it now
        bool cut;   // the chain is cut off: join it again
    };

    // A change has been handled (read or skipped) at sequence.
    void Handled(std::uint32_t sequence) { handled_ = sequence; }
    // A notification came through the chain.
    void Notified() { notified_ = true; }
    // The periodic sample. A change found unhandled is read at once, whether
    // its notification is only on its way or will never come; the chain is
    // taken as cut once two such changes have come with no notification
    // since the first, so that one notification late by chance is no cut.
    Sample Sampled(std::uint32_t sequence);

private:
    std::uint32_t handled_;
    bool notified_ = false;
    unsigned unannounced_ = 0;
};

}  // namespace nuvo
