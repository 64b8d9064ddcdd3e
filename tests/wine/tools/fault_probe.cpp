// fault_probe: nuvo's own start-up and failure path, then a processor fault
// where nuvo.exe would read its input: a write through a null pointer, or
// with the argument "stack", a recursion without end. The tests build it as
// probe/nuvo.exe and expect the fault to end like any failure: the
// three-line report, exit status 1, no debugger and no dialog.
#include <cstring>

#include "run/end_run_win32.h"

namespace {

// Each call keeps a frame that the next one reads, so that the compiler can
// neither drop the frames nor turn the recursion into a loop; no stack holds
// the depth it asks for.
__attribute__((noinline)) int Recurse(const volatile char* previous, unsigned depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(previous[0] + 1);
    return depth == 0 ? 0 : Recurse(frame, depth - 1) + frame[0];
}

}  // namespace

int main(int argc, char** argv) {
    nuvo::StartRun();
    if (argc > 1 && std::strcmp(argv[1], "stack") == 0) {
        const volatile char start = 0;
        Recurse(&start, ~0u);
    }
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
    nuvo::EndRun(0);
}
