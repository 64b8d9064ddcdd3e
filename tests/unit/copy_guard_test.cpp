#include <gtest/gtest.h>

#include "capture/copy_guard.h"

namespace nuvo {
namespace {

using Stage = CopyStage;
using Event = ControlEvent;
using Action = ControlAction;

struct GuardCase {
    const char* name;
    Stage stage;
    Event event;
    Action action;
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

// The stages of a run as the handler sees them: capturing covers everything
// before the clipboard is opened (before the first read, a pending read, the
// wait after a cut-short console read, after the last read).
const GuardCase kGuardCases[] = {
    {"capturing_ctrl_c_ends_now", Stage::kCapturing, Event::kCtrlC, Action::kEndNow},
    {"capturing_ctrl_break_ends_now", Stage::kCapturing, Event::kCtrlBreak, Action::kEndNow},
    {"capturing_close_goes_to_the_system", Stage::kCapturing, Event::kClose, Action::kPassOn},
    {"capturing_log_off_goes_to_the_system", Stage::kCapturing, Event::kLogOff, Action::kPassOn},
    {"capturing_shut_down_goes_to_the_system", Stage::kCapturing, Event::kShutDown,
     Action::kPassOn},
    {"placing_ctrl_c_waits_and_keeps_the_status", Stage::kPlacing, Event::kCtrlC,
     Action::kWaitThenLetRunEnd},
    {"placing_ctrl_break_waits_and_keeps_the_status", Stage::kPlacing, Event::kCtrlBreak,
     Action::kWaitThenLetRunEnd},
    {"placing_close_waits_then_goes_to_the_system", Stage::kPlacing, Event::kClose,
     Action::kWaitThenPassOn},
    {"placing_log_off_waits_then_goes_to_the_system", Stage::kPlacing, Event::kLogOff,
     Action::kWaitThenPassOn},
    {"placing_shut_down_waits_then_goes_to_the_system", Stage::kPlacing, Event::kShutDown,
     Action::kWaitThenPassOn},
    {"placed_ctrl_c_changes_nothing", Stage::kPlaced, Event::kCtrlC, Action::kLetRunEnd},
    {"placed_ctrl_break_changes_nothing", Stage::kPlaced, Event::kCtrlBreak, Action::kLetRunEnd},
    {"placed_close_goes_to_the_system", Stage::kPlaced, Event::kClose, Action::kPassOn},
    {"placed_log_off_goes_to_the_system", Stage::kPlaced, Event::kLogOff, Action::kPassOn},
    {"placed_shut_down_goes_to_the_system", Stage::kPlaced, Event::kShutDown, Action::kPassOn},
};

class ControlGuard : public testing::TestWithParam<GuardCase> {};

TEST_P(ControlGuard, OneActionForEachStageAndEvent) {
    const GuardCase& c = GetParam();
    EXPECT_EQ(ActionFor(c.stage, c.event), c.action);
}

INSTANTIATE_TEST_SUITE_P(Table, ControlGuard, testing::ValuesIn(kGuardCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace nuvo
