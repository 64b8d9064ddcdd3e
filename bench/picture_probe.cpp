// picture_probe.exe: what a picture costs, timed from inside the process
// under Wine (the shipped build's code). Each figure is the median of five
// rounds, in ms, with its ratio to the baseline of the same round:
//   nuvop /P's part: a 3840x2160 32-bit DIB read (DecodeDib) and written as
//   PNG (EncodePng), beside a plain zlib deflate of the same rows at the
//   same level;
//   nuvo's part: a 4K PNG checked whole and decoded (DecodePictureFile) and
//   the two DIBs made, beside the codec's decode alone.
// Writes the PNG to the path given, for timing `nuvo < 4k.png` whole. Given
// the two programs as well, it also times their whole runs, each beside the
// stage it is measured against, in the same rounds:
//   `nuvop /P` of the DIB placed on the clipboard as CF_DIB, into NUL, beside
//   reading that block from the clipboard and deflating its rows;
//   `nuvo < 4k.png`;
// and gives each run's peak memory (private bytes, the working set).
//   picture_probe.exe [OUT.png [NUVOP.exe NUVO.exe]]
#include <windows.h>
#include <psapi.h>

#include "probe_timing.h"
#include "tool_common.h"
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "picture/dib.h"
#include "picture/picture_file.h"
#include "picture/png_writer.h"

namespace {

using probe::MedianMs;
using probe::Now;

// A screenshot-like 32-bit DIB: bands of colour with some noise, alpha zero.
std::string ScreenshotDib() {
    const std::uint32_t width = 3840;
    const std::uint32_t height = 2160;
    std::string dib(40, '\0');
    const auto put = [&dib](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) {
            dib[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    put(0, 40, 4);
    put(4, width, 4);
    put(8, height, 4);
    put(12, 1, 2);
    put(14, 32, 2);
    std::uint32_t noise = 1;
    dib.reserve(40 + std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            noise = noise * 1103515245 + 12345;
            dib.push_back(static_cast<char>((noise >> 28) == 0 ? noise >> 20 : 200));
            dib.push_back(static_cast<char>(y / 9));
            dib.push_back(static_cast<char>(x / 15));
            dib.push_back('\0');
        }
    }
    return dib;
}

// Runs command_line with standard input from inputPath (NUL when null) and
// standard output to NUL; the time from start to end in ms, and the peaks.
struct WholeRun {
    double ms = 0;
    double privateMiB = 0;
    double workingSetMiB = 0;
};

WholeRun RunWhole(const char* commandLine, const char* inputPath) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE input = CreateFileA(inputPath != nullptr ? inputPath : "NUL", GENERIC_READ,
                               FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, nullptr);
    HANDLE output =
        CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    PROCESS_INFORMATION process = {};
    WholeRun run;
    const double start = Now();
    if (tool::StartWithHandles(commandLine, input, output, GetStdHandle(STD_ERROR_HANDLE),
                               process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        run.ms = Now() - start;
        PROCESS_MEMORY_COUNTERS_EX counters = {};
        counters.cb = sizeof counters;
        if (GetProcessMemoryInfo(process.hProcess,
                                 reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                 sizeof counters)) {
            run.privateMiB = static_cast<double>(counters.PeakPagefileUsage) / 1048576.0;
            run.workingSetMiB = static_cast<double>(counters.PeakWorkingSetSize) / 1048576.0;
        }
        CloseHandle(process.hProcess);
    }
    CloseHandle(input);
    CloseHandle(output);
    return run;
}

// The plain deflate nuvop's PNG is measured against: the rows at the level
// the PNG writer uses.
void DeflateRows(std::string_view rows) {
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<Bytef> out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(rows.data()),
              static_cast<uLong>(rows.size()), 2);
}

bool PlaceDib(const std::string& dib) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    if (block == nullptr || !OpenClipboard(nullptr)) {
        return false;
    }
    std::copy(dib.begin(), dib.end(), static_cast<char*>(GlobalLock(block)));
    GlobalUnlock(block);
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_DIB, block) != nullptr;
    CloseClipboard();
    return placed;
}

// Five rounds of a whole run, each followed by the stage it is measured
// against and by a run of startUp alone (a program that starts, writes a
// screen and ends): the medians, the median ratio of a round's run to its
// stage, whole and without the start-up, and the largest peaks.
template <typename Stage>
void CompareWhole(const char* what, const char* commandLine, const char* inputPath, Stage stage,
                  const char* stageName, const char* startUp) {
    std::vector<double> runs, stages, ratios, netRatios;
    WholeRun peak;
    for (int round = 0; round < 5; ++round) {
        const WholeRun run = RunWhole(commandLine, inputPath);
        const double start = Now();
        stage();
        const double staged = Now() - start;
        const double started = RunWhole(startUp, nullptr).ms;
        runs.push_back(run.ms);
        stages.push_back(staged);
        ratios.push_back(run.ms / staged);
        netRatios.push_back((run.ms - started) / staged);
        peak.privateMiB = std::max(peak.privateMiB, run.privateMiB);
        peak.workingSetMiB = std::max(peak.workingSetMiB, run.workingSetMiB);
    }
    for (auto* v : {&runs, &stages, &ratios, &netRatios}) {
        std::sort(v->begin(), v->end());
    }
    std::printf(
        "%s whole run %8.1f ms, %s %8.1f ms, ratio %.2f (%.2f-%.2f), without the start-up"
        " %.2f (%.2f-%.2f)",
        what, runs[2], stageName, stages[2], ratios[2], ratios[0], ratios[4], netRatios[2],
        netRatios[0], netRatios[4]);
    // Wine gives no counters for some programs once they have ended.
    if (peak.workingSetMiB > 0) {
        std::printf("; peak %.1f MiB private, %.1f MiB working set", peak.privateMiB,
                    peak.workingSetMiB);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dib = ScreenshotDib();
    const std::string_view rows(dib.data() + 40, dib.size() - 40);
    std::string png;
    const double encode = MedianMs([&] { png = nuvo::EncodePng(*nuvo::DecodeDib(dib)); });
    const double deflate = MedianMs([&] { DeflateRows(rows); });
    std::printf(
        "nuvop /P part: DIB to PNG %8.1f ms, zlib level 2 of the rows %8.1f ms, ratio %.2f"
        " (PNG %zu bytes)\n",
        encode, deflate, encode / deflate, png.size());

    nuvo::PictureFileFault fault = nuvo::PictureFileFault::kNone;
    const double decodeAll = MedianMs([&] {
        const auto picture = nuvo::DecodePictureFile(png, &fault);
        const std::string v5 = nuvo::EncodeDibV5(*picture);
        const std::string flat = nuvo::EncodeDib24(*picture);
    });
    const double decodeOnly = MedianMs([&] { nuvo::DecodePictureFile(png, &fault); });
    std::printf(
        "nuvo part: check, decode and both DIBs %8.1f ms, check and decode alone %8.1f ms,"
        " ratio %.2f\n",
        decodeAll, decodeOnly, decodeAll / decodeOnly);
    if (argc > 1) {
        if (FILE* out = std::fopen(argv[1], "wb")) {
            std::fwrite(png.data(), 1, png.size(), out);
            std::fclose(out);
        }
    }
    if (argc > 3) {
        if (!PlaceDib(dib)) {
            std::fprintf(stderr, "picture_probe: the DIB could not be placed\n");
            return 1;
        }
        const std::string nuvop = "\"" + std::string(argv[2]) + "\" /P";
        const std::string startUp = "\"" + std::string(argv[2]) + "\" /?";
        // What any reader of the picture does: the block read from the
        // clipboard (under Wine a copy through its server), then deflated.
        const auto readAndDeflate = [&] {
            if (OpenClipboard(nullptr)) {
                if (HANDLE block = GetClipboardData(CF_DIB)) {
                    const char* bytes = static_cast<const char*>(GlobalLock(block));
                    const std::string copy(bytes, GlobalSize(block));
                    GlobalUnlock(block);
                    DeflateRows(std::string_view(copy).substr(40));
                }
                CloseClipboard();
            }
        };
        CompareWhole("nuvop /P of the DIB:", nuvop.c_str(), nullptr, readAndDeflate,
                     "the DIB read from the clipboard and its rows deflated", startUp.c_str());
        const std::string nuvo = "\"" + std::string(argv[3]) + "\"";
        CompareWhole(
            "nuvo < 4k.png:", nuvo.c_str(), argv[1], [&] { nuvo::DecodePictureFile(png, &fault); },
            "check and decode alone", startUp.c_str());
    }
    return 0;
}
