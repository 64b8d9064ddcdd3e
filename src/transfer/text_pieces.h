// A byte string held in pieces. The copied input can approach the
// size of the 32-bit address space, so it is never held as one contiguous
// block beside the clipboard's, and growing it never copies what it holds.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/byte_copy.h"

namespace nuvo {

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

    // Direct writing, for loops that append a great many short pieces: the
    // free bytes of the current piece start at WriteCursor() and number
    // Room(); Advance(to) takes the bytes written up to to into the text.
    char* WriteCursor() const { return cursor_; }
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
            FreePiece(pieces_[i]);
            pieces_[i] = nullptr;
        });
        pieces_.clear();
        Reset();
    }

    // The whole text as one string; for tests and small texts only.
    std::string Joined() const;

private:
    // f(i, bytes) for each piece in order, bytes being what piece i holds.
    template <typename F>
    void ForEachPiece(F&& f) const {
        std::size_t left = size_;
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            const std::size_t n = left < PieceSize(i) ? left : PieceSize(i);
            f(i, std::string_view(pieces_[i], n));
            left -= n;
        }
    }

    void AppendSlow(std::string_view bytes);
    void Reset();
    static char* NewPiece(std::size_t size);
    static void FreePiece(char* piece);

    std::vector<char*> pieces_;
    char* cursor_ = nullptr;
    std::size_t room_ = 0;
    std::size_t size_ = 0;
};

}  // namespace nuvo
