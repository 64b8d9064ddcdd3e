// fault_probe: nuvo's own start-up and failure path, then a processor fault
// (a write through a null pointer) where nuvo.exe would read its input. The
// tests build it as probe/nuvo.exe and expect the fault to end like any
// failure: the three-line report, exit status 1, no debugger and no dialog.
#include "run/end_run.h"

int main() {
    nuvo::StartRun();
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
    nuvo::EndRun(0);
}
