// The run both tools share, from its start to its end. This module owns:
// - the start of a run (start_export, open_export_output):
//   the help listings, the --for option's parse (reader_option.h), the
//   argument checks, the configuration's open and first read, the checks
//   that keep an output from being written over when it should not be (the
//   configuration itself, a file holding AREA lines, on Windows a name a
//   wildcard made), the output's locked open (output_file.h: a new file
//   that replaces the output at the end, or the output itself), and their
//   messages;
// - the end of a pass and of a run (check_pass, end_export, fail_export):
//   the failure checks (a read failure, a configuration that changed while
//   it was read, a failed write or replacement), the closes, the new file's
//   replacing the output or its removal, and their messages;
// - the run itself (ExportRun): its two files, the configuration's line
//   reader with its read-ahead block, and the output's block
//   (output_block.h), through which every byte of the output goes.
// Beside it, each header owning its part: what both tools make of the
// configuration's lines (config_lines.h), standard error's block and its
// lines (diagnostics.h), the warnings on a configuration (warnings.h), the
// output's writes (output_block.h).
//
// A run prints its messages on standard output, one line each, and ends with
// status 0 or 10; these functions hand the status back for main to return.
// What goes to standard error never changes a byte written, a line on
// standard output or the status.
#ifndef EXPORTER_EXPORTER_H
#define EXPORTER_EXPORTER_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "command_line.h"
#include "config_lines.h"
#include "file_identity.h"
#include "output_file.h"
#include "reader_option.h"
#include "streams.h"

// The tools' version, "1.0" say: the build hands it to every part from the
// one place it is written.
#ifndef TOOLS_VERSION
#error "TOOLS_VERSION comes from the build"
#endif

struct ExportTool;

// The output's block: every byte of the output is gathered here and reaches
// the file when the block is full and when the run ends.
constexpr std::size_t OUT_BLOCK_SIZE = 65536;

// One run: its two files, the reader of the configuration's lines and the
// output's block with the number of bytes it holds. The paths point into the
// process arguments. start_export sets every field a run reads; the blocks
// are some 128 KiB, so a run lives where its caller's stack or statics can
// hold that.
struct ExportRun {
    const ExportTool* tool;
    const char* prefs_path;
    const char* out_path;
    FileHandle prefs;
    OutputFile output;          // output.stream is what the run writes, once it is open
    FileStamp prefs_stamp;      // the configuration's when it was opened,
    int prefs_stamped;          // when it is a regular file (else 0)
    std::uint32_t warned_line;  // the line of the pass's last warn_current warning; 0 for none
    int prefs_path_plain;       // the configuration's path holds no control byte: warnings copy it
    int out_errno;              // errno of the output's first failed write; 0 while none has
    LineReader lines;
    std::size_t out_used;
    char out_block[OUT_BLOCK_SIZE];
};

// What a tool tells of itself at the start of a run, and what its reading
// needs of the configuration.
struct ExportTool {
    const char* name;               // "Tolvane": the --version line is the name and TOOLS_VERSION
    const char* command;            // "tolvane": the name its messages on standard error begin with
    const char* usage;              // the usage lines, each with its LF, that head the --help text
    const char* options;            // what --help says of the tool's own options, after GROUP's line
    const char* no_output_message;  // only the configuration was given
    const char* option_names;       // "GROUP and --for": how the reason after a third path names the options
    int rereads;                    // nonzero: the run reads the configuration twice, so it must rewind
    const ReaderName* readers;      // the readers --for names (reader_option.h), in their order
    const char* output_noun;        // "areas.bbs": what --help says --for writes the form of
};

// The result of the steps of a run that let it go on; any other result is
// the run's exit status.
constexpr int EXPORT_READY = -1;

// The start of a tool's run, with the process arguments, for a template
// whose first two entries are the configuration and output paths, up to the
// open configuration:
// - the template's values cleared and the process hook;
// - the --for option taken out of the arguments (take_reader_option), its
//   reader's row in `*reader`, NO_READER without it;
// - a lone argument that asks for help: "?" prints the listing; "--help",
//   "-h" and "/?" print the usage lines, the options and the readers --for
//   names, each with its half-line, then the listing (GROUP's line and
//   --for's are the same for both tools, the tool's own options between);
//   "--version" prints the name and the version. Anywhere but alone these
//   are arguments like any other;
// - the parse, and the path checks ("No velmar.prefs file specified\n",
//   then the tool's no_output_message); after "Too many arguments" for a
//   third path that begins with '-' or '/', standard error says what was
//   taken for what before the hint ("<tool>: --group was taken for a third
//   path: <options> are written as shown in --help");
// - on Windows, an output path that is not one of the arguments as typed,
//   so the runtime's wildcard expansion made it ("Failed to open %s for
//   writing: the name comes from a wildcard\n");
// - the configuration opened and read: one that cannot be opened ("Failed
//   to open %s for reading\n"), whose first read fails ("Failed to read
//   %s\n"), that cannot be rewound when the tool rereads it ("Failed to
//   rewind %s\n"), that is the very file the output path names ("Failed to
//   open %s for writing: it is the velmar.prefs file\n"), or may be, for the
//   output's identity cannot be learned ("Failed to open %s for writing\n"
//   and the system's reason);
// - an output path that names a readable regular file whose first
//   OUTPUT_LOOK_LIMIT bytes hold an AREA line with a value, as a
//   configuration does ("Failed to open %s for writing: it holds AREA lines,
//   as a velmar.prefs file does\n").
// Each failure ends the run with every existing file as it was, and no file
// created; the messages name the output path as given. Returns EXPORT_READY
// with the configuration open, its size and time noted, and run->lines
// reading it from its start; the output is not opened yet. Any other result
// ends the run: 0 after a help word, 10 after a failure, whose message is
// printed and whose file is closed.
int start_export(ExportRun* run, const ExportTool* tool, ArgEntry* args, int argc, const char* const* argv,
                 int* reader);

// Opens the run's output once no other run writes it (output_open: a new
// file beside a regular one, else the output itself, emptied): it waits for
// another run's lock for up to 10 s. Returns EXPORT_READY, or
// 10 after "Failed to open %s for writing: another run is writing it\n" (the
// wait ran out; the file as the other run leaves it) or "Failed to open %s
// for writing\n", with the configuration closed.
int open_export_output(ExportRun* run);

// After a pass over the configuration: EXPORT_READY when it was read to its
// end, and is still the size and has the time it had when it was opened.
// Else the run ends with status 10 after "Failed to read %s\n" or "Failed
// to read %s: it changed while it was read\n", its files closed (what the
// output block holds written first).
int check_pass(ExportRun* run);

// Called, when set, at the start of every check_pass: a test's way to change
// the configuration in the middle of a run. NULL in the tools.
extern void (*export_pass_hook)(ExportRun* run);

// Ends a run after a failure: prints "<what> <path>\n" (what is "Failed to
// read", say) and, unless `reason` is NULL, "<tool>: <path>: <reason>\n" on
// standard error; when the output is open, removes the new file and keeps
// the old output as it was (an output written in place gets what the output
// block holds), closes the files that are open, cleans up. Returns 10.
int fail_export(ExportRun* run, const char* what, const char* path, const char* reason);

// Ends a run that read its configuration to the last line: the checks of
// check_pass, then the output's end (output_commit): a failed write, sync,
// close or replacement gives "Failed to write <output>\n", status 10, the
// old output kept where it is replaced; else the new file is the output,
// both files are closed, output first, and the status is 0.
int end_export(ExportRun* run);

// Starts run->lines again at the configuration's first line, for a pass of
// its own (a line may have its warning in each). Returns 1, or 0 when the
// configuration no longer rewinds.
int rewind_export(ExportRun* run);

// fail_export's reason after "Failed to rewind".
extern const char* const REWIND_REASON;

#endif
