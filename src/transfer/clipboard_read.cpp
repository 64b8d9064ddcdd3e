#include <cstring>

#include "base/failure.h"
#include "transfer/clipboard.h"
#include "transfer/clipboard_guards.h"

namespace nuvo {

namespace {

// The process's own memory that a copy of the clipboard's text lies in.
class OwnedMemory {
public:
    OwnedMemory() = default;
    OwnedMemory(const OwnedMemory&) = delete;
    OwnedMemory& operator=(const OwnedMemory&) = delete;
    ~OwnedMemory() {
        if (memory_ != nullptr) {
            sys::GiveBackMemory(memory_);
        }
    }
    void Take(std::size_t size) { memory_ = static_cast<char*>(sys::TakeMemory(size)); }
    char* Get() const { return memory_; }

private:
    char* memory_ = nullptr;
};

std::string_view AnsiTextIn(const char* bytes, std::size_t size) {
    const void* zero = std::memchr(bytes, '\0', size);
    return {bytes, zero != nullptr
                       ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes)
                       : size};
}

// Whole UTF-16 units up to the first zero unit; an odd last byte is no unit.
std::string_view UnicodeTextIn(const char* bytes, std::size_t size) {
    std::size_t n = 0;
    while (n + 1 < size && (bytes[n] != 0 || bytes[n + 1] != 0)) {
        n += 2;
    }
    return {bytes, n};
}

}  // namespace

void TClipboard::GetText(unsigned format, const std::function<void(std::string_view text)>& use) {
    OwnedMemory copy;
    std::string_view text;
    {
        OpenGuard open(*this);
        const sys::Handle block = sys::GetClipboardData(format);
        if (block == nullptr) {
            // The system asks a delayed-rendering owner for the text and
            // gives null when it does not answer: a text that is there but
            // could not be had is no empty clipboard.
            if (sys::IsClipboardFormatAvailable(sys::kTextFormat) ||
                sys::IsClipboardFormatAvailable(sys::kOemTextFormat) ||
                sys::IsClipboardFormatAvailable(sys::kUnicodeTextFormat)) {
                RaiseClipboardBusy(NUVO_HERE);
            }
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
        // Another program's block need not end in a zero; nothing past its
        // size is read.
        const std::string_view blockText = format == sys::kUnicodeTextFormat
                                               ? UnicodeTextIn(bytes, size)
                                               : AnsiTextIn(bytes, size);
        copy.Take(blockText.size());
        if (copy.Get() == nullptr) {
            use(blockText);
            return;
        }
        std::memcpy(copy.Get(), blockText.data(), blockText.size());
        text = std::string_view(copy.Get(), blockText.size());
    }
    use(text);
}

void ReadClipboardText(unsigned format, const std::function<void(std::string_view text)>& use) {
    Clipboard().GetText(format, use);
}

}  // namespace nuvo
