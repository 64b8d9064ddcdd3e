// Ctrl+C and Ctrl+Break while the program reads its console: held back from
// the system's default handler, which would end the process at any point,
// and recorded for the reader and the end of the run to act on.
#pragma once

namespace nuvo {

// From here on a Ctrl+C or Ctrl+Break only records itself; the other console
// events (closing the console, logging off) keep the system's handling.
void WatchConsoleCancel();

// Whether a Ctrl+C or Ctrl+Break has been recorded, waiting up to
// milliseconds for one; false while nothing is watched.
bool ConsoleCancelRecorded(unsigned milliseconds = 0);

}  // namespace nuvo
