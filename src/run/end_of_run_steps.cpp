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
    while (taken_ < count_) {
        const Entry& entry = entries_[taken_++];
        entry.step(entry.context);
    }
}

}  // namespace nuvo
