// copy_probe.exe: how the time of a text copy divides, nuvo's stages beside
// the floor's, timed from inside the process under Wine. Reads all of
// standard input as the floor does (64 KiB reads into memory committed as it
// fills), then times, each the median of five rounds:
//   - nuvo's line rules over those bytes in whole mode (the copy into its
//     pieces, with LF made CR LF and lone CRs dropped), the read left out;
//   - the floor's copy into a fresh clipboard block;
//   - the floor's hand-over of that block (open, empty, SetClipboardData,
//     close);
//   - nuvo's copy of its pieces into a fresh block, with the look for high
//     bytes that placement makes, and without it (memcpy alone);
//   - nuvo's placement of its pieces (that copy, CF_LOCALE, the hand-over,
//     the close).
// Prints one line per stage, "<stage> <ms> <MiB/s>", the read first. What a
// whole run adds to these (the start of a Wine process and its end) is the
// floor's run on empty input, timed from outside.
// Figures to read; nothing passes or fails.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "capture/capture.h"
#include "capture/input_reader.h"
#include "base/utf8_text.h"
#include "clipboard/clipboard.h"
#include "floor_common.h"
#include "probe_timing.h"
#include "text/text_pieces.h"

namespace {

using probe::MedianMs;
using probe::MedianOfRounds;
using probe::Now;

void Print(const char* stage, double ms, std::size_t bytes) {
    probe::PrintStage(34, stage, ms, bytes);
}

// nuvo's whole-mode capture over bytes in memory, as it runs over a pipe
// whose reads come a buffer at a time.
void Capture(std::string_view input, nuvo::TextPieces& text) {
    std::size_t served = 0;
    nuvo::InputReader reader([input, &served](char* buffer, std::size_t capacity) {
        const std::size_t n = std::min(capacity, input.size() - served);
        std::memcpy(buffer, input.data() + served, n);
        served += n;
        return nuvo::ReadResult{n, 0};
    });
    nuvo::CaptureInput(reader, false, false, text);
}

}  // namespace

int main() {
    SIZE_T size = 0;
    const double readStart = Now();
    const char* base = floor_program::ReadAllInput("copy_probe", size);
    if (base == nullptr) {
        return 1;
    }
    Print("read standard input", Now() - readStart, size);
    const std::string_view input(base, size);

    nuvo::TextPieces text;
    Print("nuvo: line rules into pieces", MedianMs([&] { Capture(input, text); }), size);
    // Memory-only: the reads' own copy out of the buffer is in the figure, so
    // it is also given alone.
    Print("  of which the buffer's copy", MedianMs([&] {
              std::size_t served = 0;
              char* buffer = new char[nuvo::InputReader::kDefaultBufferSize];
              while (served < size) {
                  const std::size_t n =
                      std::min<std::size_t>(nuvo::InputReader::kDefaultBufferSize, size - served);
                  std::memcpy(buffer, base + served, n);
                  served += n;
              }
              delete[] buffer;
          }),
          size);

    HGLOBAL block = nullptr;
    Print("floor: copy into a fresh block", MedianMs([&] {
              if (block != nullptr) {
                  GlobalFree(block);
              }
              block = floor_program::TextBlock(base, size);
          }),
          size);
    // The hand-over alone: each round's block is made before the clock starts.
    Print("floor: hand-over and close", MedianOfRounds([&] {
              HGLOBAL fresh = floor_program::TextBlock(base, size);
              const double start = Now();
              floor_program::Place({{CF_TEXT, fresh}});
              return Now() - start;
          }),
          size);
    GlobalFree(block);

    // nuvo's copy of its pieces into a fresh block, as placement makes it,
    // the pieces given back as they are copied; the hand-over left out. With
    // the look for high bytes, as placement makes it, and without it,
    // memcpy alone: what the look costs.
    for (const bool look : {true, false}) {
        Print(look ? "nuvo: copy into a block, with look" : "  the same, memcpy alone",
              MedianOfRounds([&] {
                  Capture(input, text);
                  const double start = Now();
                  HGLOBAL fresh = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.Size() + 1);
                  char* to = static_cast<char*>(GlobalLock(fresh));
                  bool allAscii = look;
                  text.Drain([&](std::string_view piece) {
                      if (allAscii) {
                          allAscii = nuvo::CopyMeasuringAscii(to, piece) == piece.size();
                      } else {
                          std::memcpy(to, piece.data(), piece.size());
                      }
                      to += piece.size();
                  });
                  *to = '\0';
                  GlobalUnlock(fresh);
                  const double ms = Now() - start;
                  GlobalFree(fresh);
                  return ms;
              }),
              size);
    }
    // The placement alone: each round's pieces are captured before the clock starts.
    Print("nuvo: placement (copy, hand-over)", MedianOfRounds([&] {
              Capture(input, text);
              const double start = Now();
              nuvo::PlaceOnClipboard(text);
              return Now() - start;
          }),
          size);
    nuvo::FreeClipboard();
    return 0;
}
