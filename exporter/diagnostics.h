// Standard error. This module owns:
// - the process's one block of standard error's text, through which every
//   byte the run says there goes, flushed before standard output speaks and
//   at the end of a run, so that the two keep their order in one file;
// - the one adder of bytes quoted from a file or an argument, which shows a
//   control byte as `cat -v` does, so that none reaches a terminal;
// - the lines the run says there: a warning's form (warn_line), a failure's
//   system reason, the reason after a third path, the usage hint.
// Of these, the tools call warn_line and print_usage_hint; the rest is for
// the exporter's own files (the run's start and end, the warnings).
#ifndef EXPORTER_DIAGNOSTICS_H
#define EXPORTER_DIAGNOSTICS_H

#include <cstddef>
#include <cstdint>

#include "exporter.h"

// "<tool>:<configuration path>:<line>: warning: <text>\n" on standard error.
// Every byte that standard error is given to quote (a path, a warning's
// text, the GROUP letters) goes out as `cat -v` shows a
// control byte: a byte below 0x20 as ^ and the byte plus 0x40 (^[ for ESC,
// ^I for a tab), 0x7F as ^?; every other byte, a backslash and the bytes
// from 0x80 up included, as it is. Standard output and the output file keep
// their bytes.
void warn_line(const ExportRun* run, std::uint32_t line, const char* text);

// "Try '<tool> --help' for more information." on standard error, after
// a mistake in the arguments (standard output's message flushed first).
void print_usage_hint(const ExportTool* tool);

// For the exporter's own files:

// Writes what the block holds to standard error.
void flush_diagnostics();

// Adds bytes to the block as they are (the exporter's own words), or, as
// quoted bytes, shown as `cat -v` shows them; a number in decimal.
void add_diagnostic_text(const char* text);
void add_diagnostic_shown_text(const char* text);
void add_diagnostic_number(std::uint32_t number);

// 1 when `text` holds a control byte, which a warning must show.
bool holds_control_byte(const char* text);

// The system's text for `error_number`; a failure that left no errno is
// told as an input/output error.
const char* system_reason(int error_number);

// "<tool>: <path>: <reason>" on standard error, after the standard output's
// message, which is flushed first so that the two come in their order where
// both streams go to one file.
void print_reason(const ExportTool* tool, const char* path, const char* reason);

// Before the hint, after "Too many arguments" for a third path that looks
// like an option written the way of other tools: what became of it
// ("<tool>: <path> was taken for a third path: <options> are written as
// shown in --help").
void print_third_path_reason(const ExportTool* tool, const char* path);

#endif
