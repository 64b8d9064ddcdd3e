// LF line ends for Unix tools: every CR LF of a text handed over in pieces
// becomes LF, a CR on its own stays.
#pragma once

#include <string>
#include <string_view>

namespace nuvo {

// Works on bytes (any ANSI code page or UTF-8, in which CR and LF are never
// part of another character) and on UTF-16 units alike.
template <class Char>
class LfLineEnds {
public:
    // Appends piece to out with the CR of every CR LF left out. A CR at the
    // end of piece is held back until the next piece (or Finish) shows
    // whether an LF follows it, so a CR LF split between pieces is found too.
    void Append(std::basic_string<Char>& out, std::basic_string_view<Char> piece) {
        if (piece.empty()) {
            return;
        }
        if (heldCr_) {
            heldCr_ = false;
            if (piece.front() != Char('\n')) {
                out += Char('\r');
            }
        }
        std::size_t start = 0;
        for (std::size_t cr = piece.find(Char('\r')); cr != piece.npos;
             cr = piece.find(Char('\r'), cr + 1)) {
            if (cr + 1 == piece.size()) {
                out.append(piece.substr(start, cr - start));
                heldCr_ = true;
                return;
            }
            if (piece[cr + 1] == Char('\n')) {
                out.append(piece.substr(start, cr - start));
                start = cr + 1;
            }
        }
        out.append(piece.substr(start));
    }

    // The end of the text: a CR still held back had no LF after it.
    void Finish(std::basic_string<Char>& out) {
        if (heldCr_) {
            heldCr_ = false;
            out += Char('\r');
        }
    }

private:
    bool heldCr_ = false;
};

}  // namespace nuvo
