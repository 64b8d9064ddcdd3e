// What a console control event does to a copy run, by how far the run has
// come: the exit status must always tell what happened to the clipboard.
#pragma once

namespace nuvo {

enum class CopyStage {
    kCapturing,  // from the start of capture to right before the clipboard is opened
    kPlacing,    // from there to the destroyed owner window
    kPlaced,     // after that, to the end of the run
};

// The system's numbers of the console control events.
inline constexpr unsigned long kCtrlCCode = 0;
inline constexpr unsigned long kCtrlBreakCode = 1;
inline constexpr unsigned long kCloseCode = 2;
inline constexpr unsigned long kLogOffCode = 5;
inline constexpr unsigned long kShutDownCode = 6;

enum class ControlEvent {
    kCtrlC,
    kCtrlBreak,
    kClose,
    kLogOff,
    kShutDown
};

// The event of the system's number for it (CTRL_C_EVENT, CTRL_BREAK_EVENT,
// CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT); false for a
// number that names none of them, which the handler leaves to the system.
bool ControlEventOf(unsigned long code, ControlEvent& event);

enum class ControlAction {
    kEndNow,               // end the process at once, as cancelled; the clipboard is untouched
    kPassOn,               // leave the event to the system, which ends the process as cancelled
    kWaitThenLetRunEnd,    // wait for placement to finish; the run ends with the status it earned
    kWaitThenEndAsEarned,  // wait for placement to finish, then end the process with the
                           // status the run earned, unless the run has ended itself
    kLetRunEnd,            // nothing: the run ends with the status it earned
};

// While capturing, a Ctrl+C or Ctrl+Break cancels the run and the other
// events end it as the system ends any program; during placement every event
// waits for it, so that nothing is left emptied. From then on the status
// tells what became of the clipboard: a Ctrl+C changes nothing, and the
// system's ending events, which end the process whatever the handler
// answers, end it with the status the run earned (the system's own end would
// say cancelled, after a text placed whole).
ControlAction ActionFor(CopyStage stage, ControlEvent event);

}  // namespace nuvo
