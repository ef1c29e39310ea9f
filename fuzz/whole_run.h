// A tool's whole run under the fuzzer: random arguments over a random
// configuration, in a scratch folder of the process's own, with the status,
// standard output, standard error and every byte of the output compared with
// the plain reference of the tool (reference_run.h).
//
// Input: the first line (up to the first LF) holds the arguments, separated
// by single blanks (two blanks make an empty argument); each is cut to 32
// bytes, and a NUL in it becomes '_'. The rest is the configuration,
// written to "velmar.prefs" in the scratch folder. A lone help word ("?",
// "--help", "-h", "/?", "--version") reaches the tool as it is. Every other
// argument that the tool takes for a path names a file in the scratch
// folder, a slash in it made '_': "velmar.prefs" is the configuration, "dir"
// an existing folder, "." and ".." folders too, and any other name a file
// that does not exist, except the output's: it exists before the run, with
// old contents picked by the length of the first line, and a last run finds
// a configuration there. Nothing is ever written outside the folder.
#ifndef FUZZ_WHOLE_RUN_H
#define FUZZ_WHOLE_RUN_H

#include <cstddef>
#include <cstdint>

#include "reference_run.h"

struct ToolShape {
    int (*run)(int argc, const char* const* argv);
    ReferenceTool reference;
    // The tools' own look before writing: what a run wrote must never read
    // to it as a configuration.
    int (*holds_configuration)(const char* path);
};

// Creates the scratch folder and starts capturing standard output.
void whole_run_init();

// Runs `tool` on the input, again when the first run succeeds (a run starts
// from a fresh state; the output it wrote must not read to the tools' look
// before writing as a configuration), and once more over an output that
// holds a configuration; compares each run with the reference. Returns 0, as a fuzz
// target does; a difference aborts.
int fuzz_whole_run(const ToolShape* tool, const std::uint8_t* data, std::size_t size);

#endif
