/*
 * Lists the clipboard's formats in the system's order, holding it open throughout so that the walk
 * from one format to the next sees one content.
 */
#include "base/failure.h"
#include "clipboard/clipboard.h"
#include "clipboard/clipboard_guards.h"
#include "clipboard/format_names.h"

namespace nuvo {

std::vector<ClipboardFormat> TClipboard::GetFormats(int busyRetries) {
    std::vector<ClipboardFormat> formats;
    const OpenGuard open(*this, busyRetries);
    for (unsigned format = sys::EnumClipboardFormats(0); format != 0;
         format = sys::EnumClipboardFormats(format)) {
        ClipboardFormat entry{format, {}};
        if (StandardFormatName(format).empty()) {
            // Atom names are at most 255 characters.
            char16_t name[256];
            // A format without a name gives length 0, so the entry's name stays empty and the
            // uninitialized buffer is not read.
            entry.registeredName.assign(name, sys::GetRegisteredFormatName(format, name, 256));
        }
        formats.push_back(std::move(entry));
    }
    return formats;
}

std::vector<ClipboardFormat> ListClipboardFormats(int busyRetries) {
    return Clipboard().GetFormats(busyRetries);
}

}  // namespace nuvo
