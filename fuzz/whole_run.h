// A tool's whole run under the fuzzer: random arguments over a random
// configuration, in a scratch folder of the process's own, with the status,
// the message and the files checked against what the tool promises.
//
// Input: the first line (up to the first LF) holds the arguments, separated
// by single blanks (two blanks make an empty argument); each is cut to 32
// bytes, and a slash in it becomes '_'. The rest is the configuration,
// written to "velmar.prefs" in the scratch folder. An argument that ends up
// as a path names a file in that folder, so "velmar.prefs" is the
// configuration, "dir" an existing folder, "." and ".." folders too, and any
// other name a file that does not exist before the run. Nothing is ever
// written outside the folder.
#ifndef FUZZ_WHOLE_RUN_H
#define FUZZ_WHOLE_RUN_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "command_line.h"

// The output of a complete run, split after each LF (the LF left out).
using OutputLines = std::vector<std::string>;

struct ToolShape {
    int (*run)(int argc, const char* const* argv);
    const ArgEntry* arg_template;  // as the tool's help documents it
    const char* help;              // the "?" listing
    const char* no_output_message; // only the configuration given
    // Checks the output of a complete run; `args` is arg_template filled
    // from the run's arguments.
    void (*check_output)(const OutputLines& lines, const ArgEntry* args);
    int time_line;                 // the output line that holds the time, or -1
};

// Creates the scratch folder and starts capturing standard output.
void whole_run_init();

// Runs `tool` once on the input and checks everything it promises. Returns
// 0, as a fuzz target does; a broken promise aborts.
int fuzz_whole_run(const ToolShape* tool, const std::uint8_t* data, std::size_t size);

#endif
