// fault_probe: nuvo's own start-up and failure path, then a processor fault
// where nuvo.exe would read its input: a write through a null pointer, or
// with the argument "stack", a recursion without end. The tests build it as
// probe/nuvo.exe and expect the fault to end like any failure: the
// three-line report, exit status 1, no debugger and no dialog.
//
// With the argument "cancel" it raises the cancel of a Ctrl+C at once, as
// capture does when a console read was cut short by one: no report, and the
// status of a program that Ctrl+C ended.
//
// With the argument "given-back" it captures standard input as nuvo.exe does
// until 128 MiB are held, then takes what address space is left and fails the
// next piece: exhausted memory, with the text still held. Once the last of
// the text's pieces has been given back it asks for a block of 1 MiB, which
// only their room can give, and writes on standard error whether it got it,
// "given back: 1 MiB block granted" or "... refused", and a line end; so the
// line comes before the report only when the failure path gives the text back
// before writing the report. The probe's piece memory is the test's own:
// nuvo.exe leaves PieceAllocator as it is, so the seam costs it nothing but
// one indirect call per piece.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "run/end_run_win32.h"
#include "capture/capture_win32.h"
#include "capture/copy_guard_win32.h"
#include "text/text_pieces.h"

namespace {

// Each call keeps a frame that the next one reads, so that the compiler can
// neither drop the frames nor turn the recursion into a loop; no stack holds
// the depth it asks for.
__attribute__((noinline)) int Recurse(const volatile char* previous, unsigned depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(previous[0] + 1);
    return depth == 0 ? 0 : Recurse(frame, depth - 1) + frame[0];
}

constexpr std::size_t kHeldLimit = std::size_t{128} << 20;
constexpr SIZE_T kAskedBlock = SIZE_T{1} << 20;

std::size_t Held = 0;
std::size_t LivePieces = 0;
bool Exhausted = false;

// Reserves every free range of the address space down to the allocation
// granularity, so that nothing larger is left; kept until the process ends.
void TakeAddressSpace() {
    for (SIZE_T size = SIZE_T{1} << 30; size >= (SIZE_T{64} << 10); size /= 2) {
        while (VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS) != nullptr) {
        }
    }
}

void WriteStandardError(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written,
              nullptr);
}

void* AllocateUntilExhausted(std::size_t size) {
    if (Exhausted || Held + size > kHeldLimit) {
        if (!Exhausted) {
            TakeAddressSpace();
            Exhausted = true;
        }
        return nullptr;
    }
    void* piece = std::malloc(size);
    if (piece != nullptr) {
        Held += size;
        ++LivePieces;
    }
    return piece;
}

void ReleaseThenAsk(void* piece) {
    std::free(piece);
    if (--LivePieces == 0 && Exhausted) {
        void* block = VirtualAlloc(nullptr, kAskedBlock, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        WriteStandardError(block != nullptr ? "given back: 1 MiB block granted\r\n"
                                            : "given back: 1 MiB block refused\r\n");
        if (block != nullptr) {
            VirtualFree(block, 0, MEM_RELEASE);
        }
    }
}

void CaptureUntilExhausted() {
    nuvo::PieceAllocator = {AllocateUntilExhausted, ReleaseThenAsk};
    nuvo::GuardCopy();
    nuvo::AtEndOfRun([](void*) { nuvo::DiscardCopyText(); });
    nuvo::CaptureInput();
    nuvo::EndRun(0);
}

}  // namespace

int main(int argc, char** argv) {
    // A Ctrl+C that the reading thread sees before the handler has ended the
    // process: the run ends through the failure path, as cancelled.
    if (argc > 1 && std::strcmp(argv[1], "cancel") == 0) {
        nuvo::RunProgram([] { nuvo::RaiseCancel(); });
    }
    if (argc > 1 && std::strcmp(argv[1], "given-back") == 0) {
        nuvo::RunProgram(CaptureUntilExhausted);
    }
    nuvo::StartRun();
    if (argc > 1 && std::strcmp(argv[1], "stack") == 0) {
        const volatile char start = 0;
        Recurse(&start, ~0u);
    }
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
    nuvo::EndRun(0);
}
