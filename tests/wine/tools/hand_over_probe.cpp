// hand_over_probe.exe: finds, in its own process, which text sizes the
// clipboard takes as nuvo.exe hands them over, for the test that aims nuvo.exe
// at the sizes it refuses.
//
//   hand_over_probe.exe
//
// A step of n MiB does what nuvo.exe does with a text of n MiB: holds it in
// pieces of 1 MiB, allocates the clipboard's block (GMEM_MOVEABLE, n MiB and
// the zero byte) beside them, gives the pieces back, ends the block, empties
// the clipboard and hands the block over with SetClipboardData. Each step
// writes "<n> MiB: placed", "<n> MiB: refused" (allocated, but not taken) or
// "<n> MiB: not allocated". Bisecting, the probe finds the largest n whose
// block can be allocated, then, to within kPrecisionMiB, where placing ends,
// and ends with the lines "allocated <n>", "placed <n>" (the largest n seen
// placed) and "refused <n>" (the smallest n seen refused; the sizes from it
// up to the allocated one are all refused). Placed blocks are emptied again.
// A step near the limit takes seconds under Wine, most of them spent giving
// the block back, hence the coarse precision.
//
// Output lines end in LF. Exit status: 0 done, 4 the clipboard could not be
// opened, 5 not even a small block was placed.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr SIZE_T kMiB = SIZE_T{1} << 20;
// Beyond what a 32-bit process can hold twice.
constexpr unsigned kLimitMiB = 4096;
constexpr unsigned kPrecisionMiB = 8;

enum class Outcome {
    kPlaced,
    kRefused,
    kNotAllocated
};

void WriteOut(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

// The text's pieces, as nuvo.exe holds them until the block is filled.
class Pieces {
public:
    explicit Pieces(unsigned mib) {
        for (unsigned i = 0; i < mib; ++i) {
            void* piece = std::malloc(kMiB);
            if (piece == nullptr) {
                failed_ = true;
                break;
            }
            pieces_.push_back(piece);
        }
    }
    ~Pieces() { Release(); }
    bool Failed() const { return failed_; }
    void Release() {
        for (void* piece : pieces_) {
            std::free(piece);
        }
        pieces_.clear();
    }

private:
    std::vector<void*> pieces_;
    bool failed_ = false;
};

HGLOBAL AllocateBeside(Pieces& pieces, unsigned mib) {
    if (pieces.Failed()) {
        return nullptr;
    }
    return GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, mib * kMiB + 1);
}

bool Allocates(unsigned mib) {
    Pieces pieces(mib);
    const HGLOBAL block = AllocateBeside(pieces, mib);
    if (block == nullptr) {
        return false;
    }
    GlobalFree(block);
    return true;
}

Outcome HandOver(unsigned mib) {
    Pieces pieces(mib);
    const HGLOBAL block = AllocateBeside(pieces, mib);
    if (block == nullptr) {
        return Outcome::kNotAllocated;
    }
    pieces.Release();
    char* bytes = static_cast<char*>(GlobalLock(block));
    if (bytes == nullptr) {
        GlobalFree(block);
        return Outcome::kNotAllocated;
    }
    // What the bytes hold does not matter to the hand-over, only where the
    // block lies and how large it is: left unwritten, its pages cost nothing
    // to fill, which halves a step.
    bytes[mib * kMiB] = '\0';
    GlobalUnlock(block);
    EmptyClipboard();
    if (SetClipboardData(CF_TEXT, block) == nullptr) {
        GlobalFree(block);
        return Outcome::kRefused;
    }
    // The clipboard frees the block it took.
    EmptyClipboard();
    return Outcome::kPlaced;
}

Outcome Step(unsigned mib) {
    const Outcome outcome = HandOver(mib);
    WriteOut(std::to_string(mib) + " MiB: " +
             (outcome == Outcome::kPlaced    ? "placed\n"
              : outcome == Outcome::kRefused ? "refused\n"
                                             : "not allocated\n"));
    return outcome;
}

}  // namespace

int main() {
    const HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr || !OpenClipboard(window)) {
        WriteOut("hand_over_probe: the clipboard could not be opened\n");
        return 4;
    }
    // The largest n whose block is allocated beside its pieces: allocation
    // only, which costs nothing measurable.
    unsigned allocated = 0;
    unsigned above = kLimitMiB;
    while (above - allocated > 1) {
        const unsigned middle = allocated + (above - allocated) / 2;
        (Allocates(middle) ? allocated : above) = middle;
    }
    // The largest n placed: each step copies n MiB, so the search starts
    // just below the allocation limit and widens downwards.
    unsigned placed = allocated;
    unsigned refused = allocated + 1;
    if (Step(allocated) != Outcome::kPlaced) {
        refused = allocated;
        unsigned distance = 16;
        for (;;) {
            placed = allocated > distance ? allocated - distance : 1;
            if (Step(placed) == Outcome::kPlaced) {
                break;
            }
            refused = placed;
            if (placed == 1) {
                CloseClipboard();
                WriteOut("hand_over_probe: not even 1 MiB was placed\n");
                return 5;
            }
            distance *= 2;
        }
        while (refused - placed > kPrecisionMiB) {
            const unsigned middle = placed + (refused - placed) / 2;
            (Step(middle) == Outcome::kPlaced ? placed : refused) = middle;
        }
    }
    CloseClipboard();
    DestroyWindow(window);
    WriteOut("allocated " + std::to_string(allocated) + "\nplaced " + std::to_string(placed) +
             "\nrefused " + std::to_string(refused) + "\n");
    return 0;
}
