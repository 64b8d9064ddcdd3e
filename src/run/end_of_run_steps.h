// What the end of the run takes for the program, in the order registered.
#pragma once

namespace nuvo {

// A step: something the program must give back or free before the process
// ends, with the context it was registered with. Steps must not fail, and
// may run on the failure path's own thread after a fault.
using EndOfRunStep = void (*)(void* context);

class EndOfRunSteps {
public:
    static constexpr int kCapacity = 4;

    // Registers step with context. A program that registers more than
    // kCapacity steps is broken: the process ends at once, loudly, rather
    // than leave one out.
    void Add(EndOfRunStep step, void* context);

    // Takes every step not yet taken, each once, also when a second end of
    // the run (the failure path after a refused hand-over, or a control
    // handler's thread at the same time) asks again.
    void Take();

private:
    struct Entry {
        EndOfRunStep step;
        void* context;
    };
    Entry entries_[kCapacity] = {};
    int count_ = 0;
    int taken_ = 0;
};

}  // namespace nuvo
