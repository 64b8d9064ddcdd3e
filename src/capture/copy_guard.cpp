#include "capture/copy_guard.h"

namespace nuvo {

ControlAction ActionFor(CopyStage stage, ControlEvent event) {
    const bool cancel = event == ControlEvent::kCtrlC || event == ControlEvent::kCtrlBreak;
    switch (stage) {
        case CopyStage::kCapturing: return cancel ? ControlAction::kEndNow : ControlAction::kPassOn;
        case CopyStage::kPlacing:
            return cancel ? ControlAction::kWaitThenLetRunEnd : ControlAction::kWaitThenPassOn;
        case CopyStage::kPlaced: break;
    }
    return cancel ? ControlAction::kLetRunEnd : ControlAction::kPassOn;
}

}  // namespace nuvo
