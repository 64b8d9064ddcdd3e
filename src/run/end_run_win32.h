// The end of every run, and the failure path that leads to it.
#pragma once

#include "base/failure.h"
#include "run/end_of_run_steps.h"

namespace nuvo {

// Registers step, to be taken with context at the first end of the run: in
// the failure path before the report, so that memory a failure exhausted is
// free again for it, and otherwise before the end of standard output is
// handed over. Called by the driver before the run needs it; more steps than
// EndOfRunSteps::kCapacity end the process at once.
void AtEndOfRun(EndOfRunStep step, void* context = nullptr);

// Readies the failure path: the program's own top-level filter, and the texts
// that reporting exhausted memory needs.
void StartRun();

// The whole of a program: StartRun, then run, whose failures (and memory that
// ran out inside the runtime) take the failure path. run ends the run itself
// with EndRun; should it return, the run ends with status 0.
[[noreturn]] void RunProgram(void (*run)());

// Takes the registered steps, hands over what standard output still holds and
// ends the process with status. A refused hand-over turns status 0 into the
// failure path (the input/output failure, status 1); with any other status it
// is ignored. Never returns.
[[noreturn]] void EndRun(unsigned status);

// The way out of the process: takes the registered steps not yet taken,
// gives the system's filter back and ends the process with status, as the
// end of EndRun. Never returns.
[[noreturn]] void EndProcess(unsigned status);
// The same from a control handler's thread: the steps, then the process
// ended at once, wherever the program's own thread stands.
[[noreturn]] void EndProcessAtOnce(unsigned status);

// Writes the three-line report of failure on standard error and ends the run
// with status 1; hands a failure declined by the system to its debugger.
[[noreturn]] void FailurePath(Failure failure);

}  // namespace nuvo
