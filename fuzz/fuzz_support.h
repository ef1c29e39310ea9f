// What the fuzz targets share: the check that turns a broken invariant into a
// finding, a private scratch folder, and the capture of standard output and
// standard error.
//
// A target states every invariant with FUZZ_CHECK; a failed one prints where
// and aborts, which the fuzzer records as a crash with its input. So a
// finding always means a real fault, never a harness that merely complains.
#ifndef FUZZ_FUZZ_SUPPORT_H
#define FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <string>

#include "command_line.h"

[[noreturn]] void fuzz_fail(const char* file, int line, const char* condition);

#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : fuzz_fail(__FILE__, __LINE__, #condition))

// The two tools' command lines as the targets expect them, written out here
// rather than taken from the tools, so that a change to a tool's template
// shows as a finding.
inline const ArgEntry TOLVANE_TEMPLATE[] = {
    { ARG_STRING, NULL, 0 },
    { ARG_STRING, NULL, 0 },
    { ARG_STRING, "GROUP", 0 },
    { ARG_END, NULL, 0 },
};
inline const ArgEntry QUILLET_TEMPLATE[] = {
    { ARG_STRING, NULL, 0 },
    { ARG_STRING, NULL, 0 },
    { ARG_STRING, "GROUP", 0 },
    { ARG_SWITCH, "NODESC", 0 },
    { ARG_END, NULL, 0 },
};

// A folder of the process's own under TMPDIR (or /tmp), created on the first
// call and removed with what it holds when the process exits; a process
// ended by a finding leaves it behind. The targets write nowhere else.
const char* scratch_dir();

// Points standard output at a file in the scratch folder for the rest of the
// process, so that every capture_stdout_* pair sees what was printed between
// them. The fuzzer's own messages go to standard error and stay visible.
void capture_stdout_init();
void capture_stdout_begin();
std::string capture_stdout_end();

// Points standard error at a file in the scratch folder between each
// capture_stderr_begin and capture_stderr_end, and at the fuzzer's own
// standard error again after it; with `unwritable` nonzero, at a device
// where every write fails (no space left) instead, and nothing is captured.
// A finding and the sanitizers' reports are always written to the fuzzer's,
// even in the middle of a capture.
void capture_stderr_init();
void capture_stderr_begin(int unwritable = 0);
std::string capture_stderr_end();

// Aborts with both texts shown, escaped, when `actual` is not `expected`;
// `what` names what was compared.
void fuzz_check_same(const char* what, const std::string& expected, const std::string& actual);

// The whole contents of the file at `path`, and 1; 0 when it cannot be read.
int read_whole_file(const char* path, std::string* text);

// Creates or empties the file at `path` and writes `size` bytes to it;
// returns 1 on success, 0 otherwise.
int write_whole_file(const char* path, const void* data, std::size_t size);

// The number the system would give the next file descriptor: a run that
// leaves a file open raises it.
int next_descriptor();

#endif
