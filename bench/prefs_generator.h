// Generated tosser configurations for measuring the tools.
//
// A configuration of the shape a big hub's is: a comment banner, the SYSOP
// line and global settings the tools pass over, the template and BAD areas,
// then the echo areas, each an AREA line (every base type, paths with doubled
// backslashes, some quoted with blanks) with EXPORT, GROUP and DESCRIPTION
// lines after it. Keywords come in mixed case, fields are separated by blanks
// or tabs, and some lines end in CR LF.
//
// The bytes depend on the seed and the number of areas alone: the generator
// has its own random sequence and formats every number itself, so the same
// arguments give the same file on every platform and with every runtime.
#ifndef BENCH_PREFS_GENERATOR_H
#define BENCH_PREFS_GENERATOR_H

#include <cstdint>

#include "streams.h"

// Writes the configuration for `seed` and `areas` echo areas to `out`.
// Reports nothing: the caller checks the stream (file_close_checked).
void generate_prefs(FileHandle out, std::uint64_t seed, std::uint32_t areas);

#endif
