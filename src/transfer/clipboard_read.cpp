#include <cstring>

#include "base/failure.h"
#include "transfer/clipboard.h"
#include "transfer/clipboard_guards.h"

namespace nuvo {

void TClipboard::GetText(const std::function<void(std::string_view text)>& use) {
    OpenGuard open(*this);
    const sys::Handle block = sys::GetClipboardData(sys::kTextFormat);
    if (block == nullptr) {
        return;
    }
    const std::size_t size = sys::GlobalSize(block);
    if (size == 0) {
        return;
    }
    const BlockLock lock(block);
    const char* bytes = lock.Address();
    if (bytes == nullptr) {
        RaiseOutOfMemory(NUVO_HERE);
    }
    // Another program's block need not end in a zero byte; nothing past its
    // size is read.
    const void* zero = std::memchr(bytes, '\0', size);
    const std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes) : size;
    use(std::string_view(bytes, length));
}

void ReadClipboardText(const std::function<void(std::string_view text)>& use) {
    Clipboard().GetText(use);
}

}  // namespace nuvo
