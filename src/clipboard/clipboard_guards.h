// The owners that placement and reading share: the clipboard held open, a
// memory block freed unless the clipboard took it, and a block's lock.
#pragma once

#include "clipboard/clipboard.h"

namespace nuvo {

class OpenGuard {
public:
    explicit OpenGuard(TClipboard& clipboard, int retries = 0) : clipboard_(clipboard) {
        clipboard_.Open(retries);
    }
    OpenGuard(const OpenGuard&) = delete;
    OpenGuard& operator=(const OpenGuard&) = delete;
    ~OpenGuard() { clipboard_.Close(); }

private:
    TClipboard& clipboard_;
};

// Frees the block unless the clipboard has taken it.
class OwnedBlock {
public:
    explicit OwnedBlock(sys::Handle block) : block_(block) {}
    OwnedBlock(const OwnedBlock&) = delete;
    OwnedBlock& operator=(const OwnedBlock&) = delete;
    ~OwnedBlock() {
        if (block_ != nullptr) {
            sys::GlobalFree(block_);
        }
    }
    sys::Handle Get() const { return block_; }
    void Release() { block_ = nullptr; }

private:
    sys::Handle block_;
};

class BlockLock {
public:
    explicit BlockLock(sys::Handle block) : block_(block), address_(sys::GlobalLock(block)) {}
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;
    ~BlockLock() {
        if (address_ != nullptr) {
            sys::GlobalUnlock(block_);
        }
    }
    char* Address() const { return static_cast<char*>(address_); }

private:
    sys::Handle block_;
    void* address_;
};

}  // namespace nuvo
