// The run's output block. This module owns the writes of a run's output:
// every byte goes through the run's one block (ExportRun::out_block), in
// the order it was written, and reaches the file when the block is full and
// when the run ends (the stream itself writes through); the first failed
// write is kept (ExportRun::out_errno) and nothing more is written after it.
#ifndef EXPORTER_OUTPUT_BLOCK_H
#define EXPORTER_OUTPUT_BLOCK_H

#include <cstddef>
#include <cstring>

#include "exporter.h"

// Writes `length` bytes to the run's output. A failure shows in the
// stream's error flag, which end_export checks when it closes the output;
// after the first failed write nothing more is written, for the run has
// failed.
void write_output(ExportRun* run, const char* bytes, std::size_t length);

inline void write_output_text(ExportRun* run, const char* text)
{
    write_output(run, text, std::strlen(text));
}

// Writes the `length` bytes of `line` and a LF to the run's output.
void write_area_line(ExportRun* run, const char* line, std::size_t length);

// Writes what the block holds to the output, unless a write has failed
// already; for the run's end (exporter.cpp).
void flush_output(ExportRun* run);

#endif
