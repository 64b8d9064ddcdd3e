// nuvop's console control handler, one for a one-shot read and the watch:
// Ctrl+C, Ctrl+Break and the system's ending events (console closed,
// log-off, shut-down).
#pragma once

namespace nuvo {

// How long a record under way is waited for after an event while its reader
// takes nothing at all: then the run ends without it.
inline constexpr unsigned kRecordStallMs = 5000;

// Installs the handler. From here an event ends the run at once with
// kControlCExit (through EndProcessAtOnce), unless a record is under way
// (RecordHold): then the record is finished while its reader goes on
// taking it, and the run ends once it is, with the same status. A second
// event, or a reader that takes nothing for kRecordStallMs, ends it at once.
void GuardRun();

// After each piece of output handed over: the reader is taking it.
void NoteProgress();

// Lives while one record is written. When an event has come, the record is
// not begun: the constructor raises the cancel.
class RecordHold {
public:
    RecordHold();
    RecordHold(const RecordHold&) = delete;
    RecordHold& operator=(const RecordHold&) = delete;
    ~RecordHold();
    // The record is whole: raises the cancel when an event came meanwhile,
    // which ends the run with the Ctrl+C status.
    void Finish();

private:
    bool finished_ = false;
};

}  // namespace nuvo
