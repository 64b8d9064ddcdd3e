// The watch's digest of a text handed over in pieces: any cut of the text
// gives the digest of the whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "watch/text_digest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const nuvo::TextDigest whole = nuvo::DigestOf(text);
    // The cuts are taken from the text itself, so that the fuzzer varies them.
    nuvo::TextDigester digester;
    std::size_t at = 0;
    for (std::size_t i = 0; at < size; ++i) {
        const std::size_t step = 1 + data[i % size] % 97;
        digester.Add(text.substr(at, step));
        at += step;
    }
    if (!(digester.Finish() == whole) || whole.size != size) {
        std::abort();
    }
    return 0;
}
