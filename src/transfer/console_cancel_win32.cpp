#include "transfer/console_cancel_win32.h"

#include <windows.h>

namespace nuvo {

namespace {

HANDLE Recorded = nullptr;  // manual-reset: once set, it stays set

// Runs on a thread that the system starts in the process for the event.
// Answering TRUE keeps the default handler from ending the process, which it
// would do wherever the program stands, in the middle of writing the
// clipboard too; the program ends the run itself, through its failure path.
BOOL WINAPI RecordCancel(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    SetEvent(Recorded);
    return TRUE;
}

}  // namespace

void WatchConsoleCancel() {
    Recorded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (Recorded != nullptr && !SetConsoleCtrlHandler(RecordCancel, TRUE)) {
        CloseHandle(Recorded);
        Recorded = nullptr;
    }
}

bool ConsoleCancelRecorded(unsigned milliseconds) {
    return Recorded != nullptr && WaitForSingleObject(Recorded, milliseconds) == WAIT_OBJECT_0;
}

}  // namespace nuvo
