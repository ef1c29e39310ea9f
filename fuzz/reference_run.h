// Both tools' whole runs written out plainly from their rules, for the
// whole-run fuzz targets to hold the tools against: the status a run ends
// with, what it prints, and every byte of the file it writes. Slow and
// obvious on purpose: a byte at a time, no tables, no shortcuts. It shares
// no code with the tools; it reads the configuration through the C
// runtime's own files and splits it with reference_token.
#ifndef FUZZ_REFERENCE_RUN_H
#define FUZZ_REFERENCE_RUN_H

#include <cstddef>
#include <string>

enum ReferenceTool { REFERENCE_TOLVANE, REFERENCE_QUILLET };

// Where the arguments went: the index in argv of the configuration path, of
// the output path and of GROUP's value, 0 for one not given; and whether
// NODESC was given (Quillet).
struct ReferenceArgs {
    int prefs;
    int output;
    int groups;
    bool nodesc;
};

// Reads the arguments after argv[0] by the tools' grammar. Returns the
// message a failed parse prints, or "" when every argument was taken.
std::string reference_parse(ReferenceTool tool, int argc, const char* const* argv, ReferenceArgs* args);

// 1 when `argv` holds one argument and it is a help word ("?", "--help",
// "-h", "/?", "--version"): the run then reads and writes no file.
int reference_help_word(int argc, const char* const* argv);

// What a whole run must end in.
struct ReferenceRun {
    int status;                  // 0 or 10
    std::string standard_output; // every line it prints there
    std::string standard_error;  // every warning
    bool output_opened;          // the output was created or emptied
    // The output's bytes, when opened; Tolvane's time text (the runtime's
    // ctime of the run's time, with its LF) is left out, and goes at
    // stamp_at. No time text: npos.
    std::string output;
    std::size_t stamp_at;
};

// The run of `tool` on `argv` over the files as they are now, worked out
// before the run.
ReferenceRun reference_run(ReferenceTool tool, int argc, const char* const* argv);

#endif
