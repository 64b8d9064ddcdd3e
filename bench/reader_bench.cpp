// Throughput of the line reader over an in-memory source, beside memchr
// finding every line end of the same buffer: ReaderLines reads line by line
// as head and tail mode do, CaptureWhole builds the whole-mode text.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstring>
#include <string>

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
