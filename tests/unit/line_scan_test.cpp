/*
 * Compares the wide line scan and the wide copy with their bytewise counterparts, which act as the
 * reference, so no expected results are written down. Samples generates the inputs, and Placed
 * lays each one at a chosen offset inside a larger string, which varies the alignment. Both
 * routines of a pair then run over the same bytes, and the tests compare where they stopped and,
 * for the copy, what they wrote.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "capture/line_scan.h"

namespace nuvo {
namespace {

// Random buffers dense in the bytes the scans look for, and in their
// neighbours (tab, NUL, 0x1B), at every length and alignment up to 80.
std::vector<std::string> Samples() {
    // The fixed seed gives the same buffers on every run, so a failing sample can be reproduced.
    std::mt19937 random(20261220);
    const char alphabet[] = {'\n', '\r', '\x1A', '\t', '\0', '\x1B', '\x0B', 'a', '\x81', '\xFF'};
    std::vector<std::string> samples;
    for (std::size_t length = 0; length <= 80; ++length) {
        for (int round = 0; round < 40; ++round) {
            std::string sample(length, 'x');
            // Density 0 leaves the sample all 'x', so a scan has to run to the end; 1, 2 and 3
            // replace about one byte in 8, 16 and 24.
            const unsigned density = static_cast<unsigned>(round % 4);
            for (char& byte : sample) {
                if (density != 0 && random() % (density * 8) == 0) {
                    byte = alphabet[random() % sizeof alphabet];
                }
            }
            samples.push_back(sample);
        }
    }
    return samples;
}

// Keeps the sample at a chosen alignment, with the readable slack the wide
// copy may use past the end.
struct Placed {
    // begin and end point into this object's own storage, so a copied Placed would still point
    // into the original.
    Placed(const std::string& sample, std::size_t offset)
        : storage(offset + sample.size() + 32, '\x55') {
        storage.replace(offset, sample.size(), sample);
        begin = storage.data() + offset;
        end = begin + sample.size();
    }
    std::string storage;
    const char* begin;
    const char* end;
};

TEST(LineScan, WideScanFindsWhatTheBytewiseScanFinds) {
    for (const std::string& sample : Samples()) {
        for (std::size_t offset = 0; offset < 16; ++offset) {
            const Placed placed(sample, offset);
            ASSERT_EQ(FindLineByte(placed.begin, placed.end) - placed.begin,
                      FindLineByteBytewise(placed.begin, placed.end) - placed.begin)
                << testing::PrintToString(sample) << " at offset " << offset;
        }
    }
}

TEST(LineScan, WideCopyWritesWhatTheBytewiseCopyWrites) {
    for (const std::string& sample : Samples()) {
        for (std::size_t offset = 0; offset < 16; offset += 5) {
            const Placed placed(sample, offset);
            // Leaves room for each byte to become two, plus 32 bytes for wide writes beyond the
            // result.
            std::string wide(2 * sample.size() + 32, '\0');
            std::string bytewise(2 * sample.size() + 32, '\0');
            const ExpandResult a = CopyExpandingLineEnds(placed.begin, placed.end, wide.data());
            const ExpandResult b = CopyExpandingBytewise(placed.begin, placed.end, bytewise.data());
            ASSERT_EQ(a.stop, b.stop) << testing::PrintToString(sample);
            ASSERT_EQ(std::string(wide.data(), a.out), std::string(bytewise.data(), b.out))
                << testing::PrintToString(sample);
        }
    }
}

}  // namespace
}  // namespace nuvo
