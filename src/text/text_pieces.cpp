/*
 * Grows a text piece by piece, without moving the bytes it already holds. AppendSlow fills the
 * current piece through cursor_ and room_, and NextPiece closes that piece and opens another.
 * Memory comes and goes through PieceAllocator, so its two functions must match for as long as a
 * piece lives.
 */
#include "text/text_pieces.h"

#include <cstdlib>

#include "base/failure.h"

namespace nuvo {

namespace {

void* AllocateFromHeap(std::size_t size) { return std::malloc(size); }
void ReleaseToHeap(void* piece) { std::free(piece); }

}  // namespace

PieceMemory PieceAllocator = {AllocateFromHeap, ReleaseToHeap};

TextPieces::~TextPieces() {
    for (const Piece& piece : pieces_) {
        FreePiece(piece.bytes);
    }
}

char* TextPieces::NewPiece(std::size_t size) {
    void* piece = PieceAllocator.allocate(size);
    if (piece == nullptr) {
        RaiseOutOfMemory(NUVO_HERE);
    }
    return static_cast<char*>(piece);
}

void TextPieces::FreePiece(char* piece) {
    if (piece != nullptr) {
        PieceAllocator.release(piece);
    }
}

void TextPieces::NextPiece() {
    // Make room for the slot first: a failed push_back must not leak the piece.
    if (pieces_.size() == pieces_.capacity()) {
        pieces_.reserve(pieces_.capacity() * 2 + 16);
    }
    const std::size_t size = PieceSize(pieces_.size());
    // Should this raise, cursor_ and room_ still describe the old last piece, and the text stands.
    char* piece = NewPiece(size);
    if (!pieces_.empty()) {
        pieces_.back().held = static_cast<std::size_t>(cursor_ - pieces_.back().bytes);
    }
    pieces_.push_back({piece, 0});
    cursor_ = piece;
    room_ = size;
}

void TextPieces::AppendSlow(std::string_view bytes) {
    while (!bytes.empty()) {
        if (room_ == 0) {
            NextPiece();
        }
        // For 5000 bytes added to an empty text, 4096 fill the first piece and 904 start the
        // second.
        const std::size_t n = bytes.size() < room_ ? bytes.size() : room_;
        std::memcpy(cursor_, bytes.data(), n);
        cursor_ += n;
        room_ -= n;
        size_ += n;
        bytes.remove_prefix(n);
    }
}

void TextPieces::Clear() {
    while (pieces_.size() > 1) {
        FreePiece(pieces_.back().bytes);
        pieces_.pop_back();
    }
    // The kept piece is the first, so its room is PieceSize(0) again.
    Reset();
    if (!pieces_.empty()) {
        cursor_ = pieces_.front().bytes;
        room_ = PieceSize(0);
    }
}

void TextPieces::Reset() {
    cursor_ = nullptr;
    room_ = 0;
    size_ = 0;
}

}  // namespace nuvo
