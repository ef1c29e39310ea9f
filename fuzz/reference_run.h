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
#include <vector>

enum ReferenceTool { REFERENCE_TOLVANE, REFERENCE_QUILLET };

// Where the arguments went: the index in argv of the configuration path, of
// the output path and of GROUP's value, 0 for one not given; whether NODESC
// was given (Quillet); the reader named by --for, in lower case,
// or "" for the default form; the index of the one argument left beside
// --for when it is a help word ("?", "--help", "-h", "/?", "--version"),
// else 0: the run then reads and writes no file; and the index of the
// argument that was a third path, after "Too many arguments", else 0.
struct ReferenceArgs {
    int prefs;
    int output;
    int groups;
    bool nodesc;
    std::string form;
    int help;
    int third;
};

// Reads the arguments after argv[0] by the tools' grammar: --for first, then a lone help word, then the template. Returns the message a
// failed parse prints, or "" when every argument was taken.
std::string reference_parse(ReferenceTool tool, int argc, const char* const* argv, ReferenceArgs* args);

// An area line of the default form, as the reference writes it.
struct ReferenceArea {
    std::string tag;
    int line;          // its AREA line's physical number
    bool pass_through; // neither a type nor a path
};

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
    // For a run with --for, the default form's output above, where its
    // origin line and its area lines begin, and its areas in order: the
    // reference writes no reader's form, only what each must keep of it.
    std::string form;
    std::size_t origin_at;
    std::size_t areas_at;
    std::vector<ReferenceArea> areas;
};

// Whether the form for `reader` of `tool` writes the header's three lines,
// and the origin line: the readers that take comment lines or the origin
// line for areas get neither, and Quillet writes neither in any form.
bool reference_form_header(ReferenceTool tool, const std::string& reader);
bool reference_form_origin(ReferenceTool tool, const std::string& reader);

// The longest line the form for `reader` writes.
std::size_t reference_form_line_limit(const std::string& reader);

// The line a form writes after the origin line when its reader would take
// the first area line for the origin too ("" for none), and whether it
// would: a '!' past the line's first byte.
std::string reference_form_origin_stop(const std::string& reader);
bool reference_taken_for_origin(const std::string& line);

// `text` as standard error shows it: each byte below 0x20 as ^ and the byte
// plus 0x40, 0x7F as ^?, every other byte as it is.
std::string reference_shown(const std::string& text);

// Whether the look before writing takes `line` for a configuration's AREA
// line: its first token, taken as a keyword is, is AREA in any case, and
// another token follows.
bool reference_area_line(const std::string& line);

// The run of `tool` on `argv` over the files as they are now, worked out
// before the run.
ReferenceRun reference_run(ReferenceTool tool, int argc, const char* const* argv);

#endif
