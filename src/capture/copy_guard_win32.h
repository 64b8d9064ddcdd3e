// The console control handler of a copy run: Ctrl+C, Ctrl+Break and the
// system's ending events (console closed, log-off, shut-down) act by the
// stage of the run (copy_guard.h), so that the exit status always tells what
// happened to the clipboard.
#pragma once

namespace nuvo {

// Installs the handler, as the first thing of a copy run; from here a Ctrl+C
// or Ctrl+Break ends the run at once, with kControlCExit and nothing touched,
// wherever the run stands before placement.
void GuardCopy();

// Hands code (CTRL_CLOSE_EVENT, ...) to the handler GuardCopy installed, on
// the calling thread, as the system does on a thread of its own: for tests
// of the events that cannot be raised at will (Wine raises no close event).
// Gives what the handler gives the system.
int HandleControlEvent(unsigned code);

// Whether a Ctrl+C or Ctrl+Break has come, waiting up to milliseconds for one;
// once it has, the process is already ending.
bool CancelCame(unsigned milliseconds);

// Lives for the whole of placement, from right before the clipboard is opened
// to after its owner window is destroyed, on every path out; control events
// that come meanwhile wait for its end. When a control event has already
// ended the run, it raises the cancel instead, and the clipboard is not touched.
class PlacementHold {
public:
    PlacementHold();
    PlacementHold(const PlacementHold&) = delete;
    PlacementHold& operator=(const PlacementHold&) = delete;
    ~PlacementHold();
};

}  // namespace nuvo
