// A byte string held in pieces. The copied input can approach the
// size of the 32-bit address space, so it is never held as one contiguous
// block beside the clipboard's, and growing it never copies what it holds.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "text/byte_copy.h"

namespace nuvo {

// Where the pieces' memory comes from: std::malloc and std::free, unless a
// test puts its own functions in place, for example to fail the k-th
// allocation. allocate returns null when it has no memory to give; release
// takes each piece that allocate gave, once. Pieces are allocated about
// one per MiB of text, so the indirect call costs nothing measurable.
struct PieceMemory {
    void* (*allocate)(std::size_t size);
    void (*release)(void* piece);
};
extern PieceMemory PieceAllocator;

// Invariants:
// - Pieces are allocated at PieceSize(0), PieceSize(1), ... in order; only the
//   last is written to, from cursor_ on, with room_ bytes free up to its end.
// - A piece before the last holds pieces_[i].held bytes, which may be fewer
//   than its size: Append fills a piece to its end before going on, but a
//   Reserve that the current piece cannot meet moves on and leaves that piece
//   short by what it had free (less than the n asked for). The last piece
//   holds the bytes from its start to cursor_; its held field is set when the
//   text moves on from it.
// - Size() is the sum of what the pieces hold. Only the last piece may hold
//   nothing, since no n asked of Reserve exceeds a fresh piece.
// So the memory held is the text's size, plus what the last piece has free,
// plus less than n per piece for the largest n that Reserve was asked for.
class TextPieces {
public:
    // Pieces double from the first size up to the last, so that a short text
    // takes little memory and a long one few pieces.
    static constexpr std::size_t kFirstPieceSize = std::size_t{1} << 12;
    static constexpr std::size_t kPieceSize = std::size_t{1} << 20;

    static constexpr std::size_t PieceSize(std::size_t index) {
        return index >= 8 ? kPieceSize : kFirstPieceSize << index;
    }

    TextPieces() = default;
    TextPieces(const TextPieces&) = delete;
    TextPieces& operator=(const TextPieces&) = delete;
    ~TextPieces();

    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

    // Raises the out-of-memory failure when a new piece cannot be had.
    void Append(std::string_view bytes) {
        if (bytes.size() <= room_ && bytes.size() != 0) {
            CopyBytes(cursor_, bytes.data(), bytes.size());
            cursor_ += bytes.size();
            room_ -= bytes.size();
            size_ += bytes.size();
        } else if (bytes.size() != 0) {
            AppendSlow(bytes);
        }
    }

    // Direct writing, for loops that append a great many short pieces.
    // Reserve(n) returns where the free bytes of the current piece start,
    // Room() of them and at least n, all inside one piece: when the current
    // piece has fewer than n free, the text moves on to a new one and the
    // current piece ends short. n is at most kFirstPieceSize, the smallest
    // piece, and should be small beside it, since up to n - 1 bytes of each
    // piece may stay unused. The caller writes into those bytes, then calls
    // Advance(to) with the end of what the text is to keep; bytes written
    // past to, such as the overrun of fixed-size moves, stay free and are
    // overwritten by what comes next, so a caller that writes past what it
    // keeps counts that slack in n and in its use of Room(). Raises the
    // out-of-memory failure when a new piece cannot be had.
    char* Reserve(std::size_t n) {
        if (room_ < n) {
            NextPiece();
        }
        return cursor_;
    }
    std::size_t Room() const { return room_; }
    void Advance(char* to) {
        const std::size_t n = static_cast<std::size_t>(to - cursor_);
        cursor_ = to;
        room_ -= n;
        size_ += n;
    }

    // Makes the text empty; keeps one piece for reuse, so replacing a short
    // text with another allocates nothing.
    void Clear();

    // Gives every piece back; the text is empty afterwards.
    void Discard() {
        Drain([](std::string_view) {});
    }

    // Hands the pieces to sink(std::string_view) in order, giving each piece
    // back right after the sink has taken it; the text is empty afterwards.
    template <typename Sink>
    void Drain(Sink&& sink) {
        ForEachPiece([this, &sink](std::size_t i, std::string_view bytes) {
            sink(bytes);
            FreePiece(pieces_[i].bytes);
            pieces_[i].bytes = nullptr;
        });
        pieces_.clear();
        Reset();
    }

    // The whole text as one string. For tests only: defined in the tests'
    // own code (tests/unit/text_pieces_joined.cpp), never linked into a program.
    std::string Joined() const;

private:
    struct Piece {
        char* bytes;
        std::size_t held;  // what the piece holds, once the text has moved on from it
    };

    // f(i, bytes) for each piece in order, bytes being what piece i holds.
    template <typename F>
    void ForEachPiece(F&& f) const {
        const std::size_t last = pieces_.size() - 1;
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            const char* bytes = pieces_[i].bytes;
            const std::size_t n =
                i == last ? static_cast<std::size_t>(cursor_ - bytes) : pieces_[i].held;
            f(i, std::string_view(bytes, n));
        }
    }

    void AppendSlow(std::string_view bytes);
    // Ends the current piece where its bytes end and goes on in a new one.
    void NextPiece();
    void Reset();
    static char* NewPiece(std::size_t size);
    static void FreePiece(char* piece);

    std::vector<Piece> pieces_;
    char* cursor_ = nullptr;
    std::size_t room_ = 0;
    std::size_t size_ = 0;
};

}  // namespace nuvo
