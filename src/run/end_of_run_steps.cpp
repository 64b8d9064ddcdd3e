#include "run/end_of_run_steps.h"

namespace nuvo {

void EndOfRunSteps::Add(EndOfRunStep step, void* context) {
    if (count_ == kCapacity) {
        // On Windows the fault filter reports the illegal instruction.
        __builtin_trap();
    }
    entries_[count_++] = {step, context};
}

void EndOfRunSteps::Take() {
    // Each step is claimed by the one thread that takes it: the end of the
    // run may be asked for from a control handler's thread too.
    for (;;) {
        const int index = __atomic_fetch_add(&taken_, 1, __ATOMIC_ACQ_REL);
        if (index >= count_) {
            // Left where it stands, so that a step registered later is taken too.
            __atomic_fetch_sub(&taken_, 1, __ATOMIC_ACQ_REL);
            return;
        }
        const Entry& entry = entries_[index];
        entry.step(entry.context);
    }
}

}  // namespace nuvo
