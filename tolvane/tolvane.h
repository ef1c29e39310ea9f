// Tolvane: writes an areas.bbs file from the tosser's configuration.
#ifndef TOLVANE_TOLVANE_H
#define TOLVANE_TOLVANE_H

#include "exporter.h"

// One whole run over the process arguments, as main hands them over; returns
// the exit status (0, or 10 after a one-line message on standard output).
// The state is reset at the start, so a process may run it more than once;
// argv must outlive the call.
int run_tolvane(int argc, const char* const* argv);

// Writes the three header lines to the run's output: the generator and
// version, the time line from `stamp` (the runtime's text of the time, ending
// in its own LF; NULL when the runtime gave none), and an empty line.
void write_header(ExportRun* run, const char* stamp);

#endif
