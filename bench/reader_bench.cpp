// Throughput of the line reader over an in-memory source, beside memchr
// finding every line end of the same buffer: ReaderLines reads line by line
// as head and tail mode do, CaptureWhole builds the whole-mode text.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <malloc.h>

#include <cstring>
#include <string>

#include "base/utf8_text.h"
#include "picture/png_writer.h"
#include "capture/capture.h"
#include "capture/input_reader.h"

namespace {

std::string MakeInput(std::size_t lineLength, const char* end, std::size_t total) {
    std::string line(lineLength, 'x');
    for (std::size_t i = 0; i < lineLength; ++i) {
        line[i] = static_cast<char>('a' + i % 26);
    }
    line += end;
    std::string input;
    input.reserve(total + line.size());
    while (input.size() < total) {
        input += line;
    }
    return input;
}

const std::string& Input(int kind) {
    static const std::string inputs[] = {
        MakeInput(79, "\n", 64 << 20),
        MakeInput(78, "\r\n", 64 << 20),
        MakeInput(0, "x\n", 64 << 20),
    };
    return inputs[kind];
}

const char* const kNames[] = {"80-byte LF lines", "80-byte CR LF lines", "1-byte lines"};
const std::size_t kPeriods[] = {80, 80, 2};

// The source hands out the buffer in 64 KiB reads, as a pipe would.
// The inputs repeat one line, so reads of whole lines deliver the same bytes
// each time: the source copies them into the reader's buffer only once, and
// the figures show the reader rather than a memcpy that memchr does not do.
nuvo::InputReader::Source MemorySource(const std::string& input, std::size_t period,
                                       std::size_t& at) {
    return [&input, period, &at, filled = static_cast<char*>(nullptr),
            filledSize = std::size_t{0}](char* buffer,
                                         std::size_t capacity) mutable -> nuvo::ReadResult {
        std::size_t n = std::min(capacity, input.size() - at);
        if (n == capacity) {
            n -= n % period;
        }
        if (buffer != filled || n > filledSize) {
            std::memcpy(buffer, input.data() + at, n);
            filled = buffer;
            filledSize = n;
        }
        at += n;
        return {n, 0};
    };
}

void MemchrLines(benchmark::State& state) {
    const std::string& input = Input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::size_t lines = 0;
        const char* p = input.data();
        const char* end = p + input.size();
        while (const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            p = static_cast<const char*>(lf) + 1;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
    state.SetLabel(kNames[state.range(0)]);
}

void ReaderLines(benchmark::State& state) {
    const std::string& input = Input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::size_t at = 0;
        nuvo::InputReader reader(MemorySource(input, kPeriods[state.range(0)], at));
        std::size_t bytes = 0;
        do {
            reader.ReadLine([&bytes](std::string_view piece) { bytes += piece.size(); });
            reader.SkipLineEnd();
        } while (!reader.AtEnd());
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
    state.SetLabel(kNames[state.range(0)]);
}

void CaptureWhole(benchmark::State& state) {
    const std::string& input = Input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::size_t at = 0;
        nuvo::InputReader reader(MemorySource(input, kPeriods[state.range(0)], at));
        nuvo::TextPieces text;
        nuvo::CaptureInput(reader, false, false, text);
        benchmark::DoNotOptimize(text.Size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
    state.SetLabel(kNames[state.range(0)]);
}

// Placement's copy of the text into the clipboard's block, 1 MiB piece by
// piece: the copy alone (PlacementCopy), and with the check for a Unicode
// form and, for UTF-8 text only, the form itself written (PlacementUnicode).
const std::string& TextInput(int kind) {
    static const std::string japanese =
        "\xE6\xA8\x99\xE6\xBA\x96\xE5\x85\xA5\xE5\x8A\x9B\xE3\x82\x92\xE3\x82\xAF\xE3\x83"
        "\xAA\xE3\x83\x83\xE3\x83\x97\xE3\x83\x9C\xE3\x83\xBC\xE3\x83\x89\xE3\x81\xAB\xE3"
        "\x82\xB3\xE3\x83\x94\xE3\x83\xBC\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82";
    static const std::string inputs[] = {
        MakeInput(78, "\r\n", 64 << 20),
        // The same line in Shift_JIS and in UTF-8.
        MakeInput(0,
                  "\x95\x57\x8F\x80\x93\xFC\x97\xCD\x82\xF0\x83\x4E\x83\x8A\x83\x62\x83\x76\x83"
                  "\x7B\x81\x5B\x83\x68\x82\xC9\x83\x52\x83\x73\x81\x5B\x82\xB5\x82\xDC\x82\xB7"
                  "\x81\x42\r\n",
                  64 << 20),
        MakeInput(0, (japanese + "\r\n").c_str(), 64 << 20),
    };
    return inputs[kind];
}

const char* const kTextNames[] = {"80-byte CR LF lines", "Shift_JIS text", "UTF-8 text"};

void PlacementCopy(benchmark::State& state) {
    const std::string& input = TextInput(static_cast<int>(state.range(0)));
    std::string block(input.size() + 1, '\0');
    for (auto _ : state) {
        for (std::size_t at = 0; at < input.size(); at += 1 << 20) {
            const std::size_t n = std::min<std::size_t>(1 << 20, input.size() - at);
            std::memcpy(block.data() + at, input.data() + at, n);
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
    state.SetLabel(kTextNames[state.range(0)]);
}

void PlacementUnicode(benchmark::State& state) {
    const std::string& input = TextInput(static_cast<int>(state.range(0)));
    std::string block(input.size() + 1, '\0');
    std::u16string wide(input.size() + 1, u'\0');
    for (auto _ : state) {
        std::size_t ascii = 0;
        bool allAscii = true;
        for (std::size_t at = 0; at < input.size(); at += 1 << 20) {
            const std::size_t n = std::min<std::size_t>(1 << 20, input.size() - at);
            if (allAscii) {
                const std::size_t k =
                    nuvo::CopyMeasuringAscii(block.data() + at,
                                             std::string_view(input.data() + at, n));
                ascii += k;
                allAscii = k == n;
            } else {
                std::memcpy(block.data() + at, input.data() + at, n);
            }
        }
        if (!allAscii) {
            const std::string_view text(block.data(), input.size());
            benchmark::DoNotOptimize(nuvo::DecodeUnicodeForm(text, wide.data(), wide.size()));
            benchmark::DoNotOptimize(ascii);
        }
        benchmark::DoNotOptimize(block.data());
        benchmark::DoNotOptimize(wide.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
    state.SetLabel(kTextNames[state.range(0)]);
}

// The Unicode form's decoders alone, over 64 MiB: the two passes (count, then
// write), the one pass with SSE2 and the one pass without. The ASCII text
// starts with one character beyond it, so that it has a form.
constexpr nuvo::DecoderForm kForms[] = {nuvo::DecoderForm::kSsse3, nuvo::DecoderForm::kSse2,
                                        nuvo::DecoderForm::kWordwise};

void UnicodeDecoder(benchmark::State& state) {
    static const std::string ascii = "\xC3\xA9" + MakeInput(78, "\r\n", 64 << 20);
    const std::string& input = state.range(0) == 0 ? ascii : TextInput(2);
    std::u16string wide(input.size() + 1, u'\0');
    for (auto _ : state) {
        std::size_t units = 0;
        switch (state.range(1)) {
            case 0:
                units = nuvo::UnicodeFormLength(input);
                nuvo::WriteUnicodeForm(input, wide.data());
                break;
            default:
                units = nuvo::DecodeUnicodeFormWith(kForms[state.range(1) - 1], input, wide.data(),
                                                    wide.size());
                break;
        }
        benchmark::DoNotOptimize(units);
        benchmark::DoNotOptimize(wide.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
    static const char* const kDecoders[] = {"two passes", "one pass, SSSE3", "one pass, SSE2",
                                            "one pass, no SSE2"};
    state.SetLabel(std::string(state.range(0) == 0 ? "ASCII" : "Japanese") + ", " +
                   kDecoders[state.range(1)]);
}

// nuvop /P's encoding of a 3840x2160 screenshot-like picture (bands of
// colour with some noise, opaque) against a plain zlib deflate of the same
// RGBA rows at the same level: the PNG's filter and framing cost.
const nuvo::Picture& Screenshot() {
    static const nuvo::Picture picture = [] {
        nuvo::Picture p;
        p.width = 3840;
        p.height = 2160;
        p.rgba.resize(std::size_t{p.width} * p.height * 4);
        std::uint32_t noise = 1;
        for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
            const std::size_t x = (i / 4) % p.width;
            noise = noise * 1103515245 + 12345;
            p.rgba[i] = static_cast<std::uint8_t>(x / 15);
            p.rgba[i + 1] = static_cast<std::uint8_t>((i / 4) / p.width / 9);
            p.rgba[i + 2] = static_cast<std::uint8_t>((noise >> 28) == 0 ? noise >> 20 : 200);
            p.rgba[i + 3] = 255;
        }
        return p;
    }();
    return picture;
}

void PictureAsPng(benchmark::State& state) {
    const nuvo::Picture& picture = Screenshot();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(nuvo::EncodePng(picture).size());
        } else {
            uLongf size = compressBound(static_cast<uLong>(picture.rgba.size()));
            std::vector<Bytef> out(size);
            compress2(out.data(), &size, picture.rgba.data(),
                      static_cast<uLong>(picture.rgba.size()), 2);
            benchmark::DoNotOptimize(size);
        }
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(Screenshot().rgba.size()));
    state.SetLabel(state.range(0) == 0 ? "EncodePng" : "zlib level 2 of the same rows");
}

BENCHMARK(PictureAsPng)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(UnicodeDecoder)->ArgsProduct({{0, 1}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);
BENCHMARK(PlacementCopy)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(PlacementUnicode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(MemchrLines)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(ReaderLines)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(CaptureWhole)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Keep freed pieces in the heap, so that the figures show the reader and
    // not the kernel handing out fresh pages for every run of capture.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
