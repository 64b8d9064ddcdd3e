#include "run/end_of_run_steps.h"

#include <gtest/gtest.h>

#include <string>

namespace nuvo {
namespace {

void Note(void* context) { *static_cast<std::string*>(context) += "a"; }
void NoteOther(void* context) { *static_cast<std::string*>(context) += "b"; }

TEST(EndOfRunSteps, EachStepOnceInOrderWithItsContext) {
    std::string first, second;
    EndOfRunSteps steps;
    steps.Take();  // nothing registered: nothing to take
    steps.Add(Note, &first);
    steps.Add(NoteOther, &first);
    steps.Add(Note, &second);
    steps.Take();
    EXPECT_EQ(first, "ab");
    EXPECT_EQ(second, "a");
    // The failure path after a refused hand-over ends the run again.
    steps.Take();
    EXPECT_EQ(first, "ab");
    // A step registered after an end is taken at the next one, alone.
    steps.Add(NoteOther, &second);
    steps.Take();
    EXPECT_EQ(first, "ab");
    EXPECT_EQ(second, "ab");
}

TEST(EndOfRunStepsDeathTest, OneStepTooManyEndsTheProcess) {
    std::string notes;
    EndOfRunSteps steps;
    for (int i = 0; i < EndOfRunSteps::kCapacity; ++i) {
        steps.Add(Note, &notes);
    }
    EXPECT_DEATH(steps.Add(Note, &notes), "");
    steps.Take();
    EXPECT_EQ(notes, std::string(EndOfRunSteps::kCapacity, 'a'));
}

}  // namespace
}  // namespace nuvo
