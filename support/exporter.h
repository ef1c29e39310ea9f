// What both exporters share: the start of a run up to its two open files, the
// end of a run with its failure checks, the template-area filter, the group
// filter and appending a whole field to an area's pending line.
//
// A run prints its messages on standard output, one line each, and ends with
// status 0 or 10; these functions hand the status back for main to return.
#ifndef SUPPORT_EXPORTER_H
#define SUPPORT_EXPORTER_H

#include <cstddef>

#include "command_line.h"
#include "streams.h"
#include "tokens.h"

// The tools' version, "1.0" say: the build hands it to every part from the
// one place it is written.
#ifndef TOOLS_VERSION
#error "TOOLS_VERSION comes from the build"
#endif

// The two files of a run. The paths point into the process arguments.
struct ExportRun {
    const char* prefs_path;
    const char* out_path;
    FileHandle prefs;
    FileHandle out;
};

// What a tool tells of itself at the start of a run, and what its reading
// needs of the configuration.
struct ExportTool {
    const char* name;               // "Tolvane": the --version line is the name and TOOLS_VERSION
    const char* usage;              // the usage line, with its LF, that heads the --help listing
    const char* no_output_message;  // only the configuration was given
    int rereads;                    // nonzero: the run reads the configuration twice, so it must rewind
};

// The start of a run, for a template whose first two entries are the
// configuration and output paths, up to the two open files:
// - the template's values cleared and the process hook;
// - a lone argument that asks for help: "?" prints the listing; "--help",
//   "-h" and "/?" print the usage line, then the listing; "--version" prints
//   the name and the version. Anywhere but alone these are arguments like
//   any other;
// - the parse, and the path checks ("No velmar.prefs file specified\n",
//   then the tool's no_output_message);
// - the configuration opened and read, before the output is touched at all:
//   a configuration that cannot be opened ("Failed to open %s for
//   reading\n"), whose first read fails ("Failed to read %s\n"), that cannot
//   be rewound when the tool rereads it ("Failed to rewind %s\n"), or that is
//   the very file the output path names ("Failed to open %s for writing: it
//   is the velmar.prefs file\n", the output path as given) ends the run with
//   every existing file as it was, and no file created;
// - the output opened ("Failed to open %s for writing\n").
// Returns 1 with both files open, the configuration at its start. Returns
// 0 when the run is over, with its exit status in *status: 0 after a help
// word, 10 after a failure, whose message is printed and whose files are
// closed.
int begin_export(ExportRun* run, const ExportTool* tool, ArgEntry* args, int argc, const char* const* argv,
                 int* status);

// Ends a run after a failure once both files are open: prints "<what> <path>\n"
// (what is "Failed to read", say), closes both files, cleans up. Returns 10.
int fail_export(ExportRun* run, const char* what, const char* path);

// Ends a run that read its configuration to the last line: a read failure
// gives "Failed to read <configuration>\n", a failed write or close of the
// output "Failed to write <output>\n", both status 10; else both files are
// closed, output first, and the status is 0.
int end_export(ExportRun* run);

// read_keyword_line's result at the end of the configuration.
constexpr int END_OF_LINES = -1;

// Reads the configuration's lines (as file_read_line reads them, into `line`
// of `capacity` bytes) up to the next one whose keyword, taken with `limit`,
// is one of `keywords`, and returns its index; `*position` then stands past
// the keyword, on the line's fields. Returns END_OF_LINES at the end of the
// stream or on a read failure. A line that cannot name one of the keywords is
// known on its first byte and passed over in the stream without being stored
// (a CR LF line, a LF once read, opens no keyword either way).
inline int read_keyword_line(FileHandle prefs, char* line, std::int32_t capacity, const Keywords* keywords,
                             std::uint32_t limit, std::int32_t* position)
{
    for (;;) {
        if (file_read_wanted_line(prefs, line, capacity, keywords->opens) == 0)
            return END_OF_LINES;
        *position = 0;
        int index = match_keyword(line, keywords, limit, position);
        if (index >= 0)
            return index;
    }
}

// 1 for a template area's tag: "DEFAULT", or one whose first 8 characters are
// "DEFAULT_", in any case. Else 0.
int is_template_tag(const char* tag);

// 1 when an area of group letter `group` (0 for none) passes the GROUP
// option `groups` (NULL when the option is absent: every area passes).
int group_selected(char group, const char* groups);

// Writes the `length` bytes of `line` and a LF to `out`. The lines are
// gathered in a block of AREA_BLOCK_SIZE bytes and written a block at a time,
// since the runtime's write costs far more a call than copying a line does:
// a line reaches `out` when the block is full, when a line for another
// output comes, or at flush_area_lines, which end_export and fail_export call
// before they close the output. A failure shows in the stream's error flag,
// which end_export checks when it closes the output.
constexpr std::size_t AREA_BLOCK_SIZE = 65536;
void write_area_line(FileHandle out, const char* line, std::size_t length);

// Writes the gathered area lines to their output.
void flush_area_lines();

// Appends a blank and `field` to the line of `*length` bytes in `line` (a
// buffer of `size` bytes) when both fit whole, and returns 1; else leaves the
// line as it is and returns 0, so a line never ends in part of a field.
int append_field(char* line, std::size_t* length, std::size_t size, const char* field);

// append_field for a field of `field_length` bytes, known to the caller.
int append_field_sized(char* line, std::size_t* length, std::size_t size, const char* field,
                       std::size_t field_length);

#endif
