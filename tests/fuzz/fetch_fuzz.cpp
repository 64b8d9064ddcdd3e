// The one fetch over a clipboard item of any bytes: nothing read past the
// block (the recording clipboard holds it at its exact size), the text
// handed over is the block's text by TextInBlock, copied or in place alike,
// and a decoded text is one unit per byte of the stand-in's code page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "clipboard/clipboard.h"
#include "clipboard/fetch.h"
#include "recording_clipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nuvo;
    if (size == 0) {
        return 0;
    }
    const unsigned flags = data[0];
    const std::string_view item(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool unicode = (flags & 1) != 0;
    const bool decoded = unicode && (flags & 4) != 0;
    recording::Script script;
    script.takeMemoryFails = (flags & 2) != 0;
    if (decoded) {
        script.textItem = item;
        script.unicodeListed = true;
    } else if (unicode) {
        script.unicodeItem = item;
    } else {
        script.textItem = item;
    }
    recording::Reset(script);
    std::string text;
    const auto use = [&text](std::string_view piece) { text += piece; };
    FetchHooks hooks;
    hooks.inPlace = [&use](FetchedText& fetched) { fetched.Use(use); };
    FetchResult result =
        Fetch(Clipboard(), {.textFormat = unicode ? sys::kUnicodeTextFormat : sys::kTextFormat},
              hooks);
    if (result.outcome != FetchOutcome::kText) {
        std::abort();
    }
    if (!result.usedInPlace) {
        result.text.Use(use);
    }
    const std::string_view expected = TextInBlock(item.data(), item.size(), unicode && !decoded);
    if (decoded) {
        // The stand-in's ANSI code page is single-byte: one unit a byte.
        if (text.size() != 2 * expected.size()) {
            std::abort();
        }
    } else if (text != expected) {
        std::abort();
    }
    FreeClipboard();
    return 0;
}
