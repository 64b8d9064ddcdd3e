/*
 * Turns a system event number into a ControlEvent, then picks the handler's action from that event
 * and the run's stage. Both functions are pure, so the handler's thread can call them without
 * locking.
 */
#include "capture/copy_guard.h"

namespace nuvo {

bool ControlEventOf(unsigned long code, ControlEvent& event) {
    switch (code) {
        case kCtrlCCode: event = ControlEvent::kCtrlC; return true;
        case kCtrlBreakCode: event = ControlEvent::kCtrlBreak; return true;
        case kCloseCode: event = ControlEvent::kClose; return true;
        case kLogOffCode: event = ControlEvent::kLogOff; return true;
        case kShutDownCode: event = ControlEvent::kShutDown; return true;
        // event stays unset here, so callers must test the result first.
        default: return false;
    }
}

ControlAction ActionFor(CopyStage stage, ControlEvent event) {
    const bool cancel = event == ControlEvent::kCtrlC || event == ControlEvent::kCtrlBreak;
    switch (stage) {
        case CopyStage::kCapturing: return cancel ? ControlAction::kEndNow : ControlAction::kPassOn;
        case CopyStage::kPlacing:
            return cancel ? ControlAction::kWaitThenLetRunEnd : ControlAction::kWaitThenEndAsEarned;
        case CopyStage::kPlaced: break;
    }
    // The stage becomes kPlaced just before the handler's wait is released, so an ending event
    // still waits here.
    return cancel ? ControlAction::kLetRunEnd : ControlAction::kWaitThenEndAsEarned;
}

}  // namespace nuvo
