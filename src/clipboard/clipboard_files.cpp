/*
 * Copies the clipboard's file list into memory of its own, then parses it and passes it to the
 * callback. The copy is what lets the guard let go of the clipboard first, so a slow callback does
 * not hold it.
 */
#include <string>

#include "base/failure.h"
#include "clipboard/clipboard.h"
#include "clipboard/clipboard_guards.h"

namespace nuvo {

bool TClipboard::GetFileList(const std::function<void(const FileList& list)>& use,
                             const ReadOptions& options) {
    std::string block;
    {
        OpenGuard open(*this, options.busyRetries);
        const sys::Handle handle = sys::GetClipboardData(sys::kFileListFormat);
        // Called once the request has returned, with or without a block, and before any failure is
        // raised.
        if (options.answered) {
            options.answered();
        }
        if (handle == nullptr) {
            // Listed but not given: an owner that did not render it.
            if (sys::IsClipboardFormatAvailable(sys::kFileListFormat)) {
                RaiseClipboardBusy(NUVO_HERE);
            }
            return false;
        }
        const std::size_t size = sys::GlobalSize(handle);
        // A block of size 0 is not locked: the parser gets an empty string and the result is still
        // true.
        if (size != 0) {
            const BlockLock lock(handle);
            if (lock.Address() == nullptr) {
                RaiseOutOfMemory(NUVO_HERE);
            }
            block.assign(lock.Address(), size);
        }
    }
    use(ParseFileList(block));
    return true;
}

bool ReadClipboardFiles(const std::function<void(const FileList& list)>& use,
                        const ReadOptions& options) {
    return Clipboard().GetFileList(use, options);
}

}  // namespace nuvo
