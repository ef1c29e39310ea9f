// Quillet: writes a forwards list from the tosser's configuration.
#ifndef QUILLET_QUILLET_H
#define QUILLET_QUILLET_H

// One whole run over the process arguments, as main hands them over; returns
// the exit status (0, or 10 after a one-line message on standard output).
// The state is reset at the start, so a process may run it more than once;
// argv must outlive the call.
int run_quillet(int argc, const char* const* argv);

#endif
