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
    // Left to the system, the process would end as cancelled after a text
    // placed whole: the handler ends it with the run's own status instead.
    {"placing_close_waits_and_ends_with_the_earned_status", Stage::kPlacing, Event::kClose,
     Action::kWaitThenEndAsEarned},
    {"placing_log_off_waits_and_ends_with_the_earned_status", Stage::kPlacing, Event::kLogOff,
     Action::kWaitThenEndAsEarned},
    {"placing_shut_down_waits_and_ends_with_the_earned_status", Stage::kPlacing, Event::kShutDown,
     Action::kWaitThenEndAsEarned},
    {"placed_ctrl_c_changes_nothing", Stage::kPlaced, Event::kCtrlC, Action::kLetRunEnd},
    {"placed_ctrl_break_changes_nothing", Stage::kPlaced, Event::kCtrlBreak, Action::kLetRunEnd},
    {"placed_close_ends_with_the_earned_status", Stage::kPlaced, Event::kClose,
     Action::kWaitThenEndAsEarned},
    {"placed_log_off_ends_with_the_earned_status", Stage::kPlaced, Event::kLogOff,
     Action::kWaitThenEndAsEarned},
    {"placed_shut_down_ends_with_the_earned_status", Stage::kPlaced, Event::kShutDown,
     Action::kWaitThenEndAsEarned},
};

class ControlGuard : public testing::TestWithParam<GuardCase> {};

TEST_P(ControlGuard, OneActionForEachStageAndEvent) {
    const GuardCase& c = GetParam();
    EXPECT_EQ(ActionFor(c.stage, c.event), c.action);
}

INSTANTIATE_TEST_SUITE_P(Table, ControlGuard, testing::ValuesIn(kGuardCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The numbers the system hands the handler, as <wincon.h> defines them. Wine
// cannot raise Ctrl+Break (its typed Ctrl+Break arrives as Ctrl+C), so only
// this table shows that Ctrl+Break cancels as Ctrl+C does.
TEST(ControlGuard, SystemNumbersNameTheirEvents) {
    const struct {
        unsigned long code;
        bool known;
        Event event;
    } table[] = {
        {0, true, Event::kCtrlC},           {1, true, Event::kCtrlBreak},
        {2, true, Event::kClose},           {3, false, Event::kCtrlC},
        {4, false, Event::kCtrlC},          {5, true, Event::kLogOff},
        {6, true, Event::kShutDown},        {7, false, Event::kCtrlC},
        {0xFFFFFFFF, false, Event::kCtrlC},
    };
    for (const auto& row : table) {
        Event event = Event::kCtrlC;
        EXPECT_EQ(ControlEventOf(row.code, event), row.known) << row.code;
        if (row.known) {
            EXPECT_EQ(event, row.event) << row.code;
        }
    }
    Event breakEvent = Event::kCtrlC;
    ASSERT_TRUE(ControlEventOf(1, breakEvent));
    EXPECT_EQ(ActionFor(Stage::kCapturing, breakEvent), Action::kEndNow);
}

}  // namespace
}  // namespace nuvo
