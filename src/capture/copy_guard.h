// What a console control event does to a copy run, by how far the run has
// come: the exit status must always tell what happened to the clipboard.
#pragma once

namespace nuvo {

enum class CopyStage {
    kCapturing,  // from the start of capture to right before the clipboard is opened
    kPlacing,    // from there to the destroyed owner window
    kPlaced,     // after that, to the end of the run
};

enum class ControlEvent {
    kCtrlC,
    kCtrlBreak,
    kClose,
    kLogOff,
    kShutDown
};

enum class ControlAction {
    kEndNow,             // end the process at once, as cancelled; the clipboard is untouched
    kPassOn,             // leave the event to the system, which ends the process
    kWaitThenLetRunEnd,  // wait for placement to finish; the run ends with the status it earned
    kWaitThenPassOn,     // wait for placement to finish, then leave the event to the system
    kLetRunEnd,          // nothing: the run ends with the status it earned
};

// While capturing, a Ctrl+C or Ctrl+Break cancels the run and the other
// events end it as the system ends any program; during placement every event
// waits for it, so that nothing is left emptied; afterwards only the system's
// ending events end the run.
ControlAction ActionFor(CopyStage stage, ControlEvent event);

}  // namespace nuvo
