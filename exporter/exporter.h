// The run both tools share, from its start to its end, and what both make of
// a configuration. This module owns:
// - the start of a run (begin_export, open_export_output): the help
//   listings, the argument checks, the configuration's open and first read,
//   the checks that keep an output from being written over when it should
//   not be (the configuration itself, a file holding AREA lines, on Windows
//   a name a wildcard made), the output's locked open (output_file.h: a new
//   file that replaces the output at the end, or the output itself), and
//   their messages;
// - the end of a pass and of a run (check_pass, end_export, fail_export):
//   the failure checks (a read failure, a configuration that changed while
//   it was read, a failed write or replacement), the closes, the new file's
//   replacing the output or its removal, and their messages;
// - the run itself (ExportRun): its two files, the configuration's line
//   reader with its read-ahead block, and the output's block, through which
//   every byte of the output goes;
// - the sizes both tools read with (PREFS_LINE_SIZE, KEYWORD_LIMIT,
//   FIELD_LIMIT), and the reading and writing they share: the keyword lines,
//   the group letter, the template and group filters, whole fields, area
//   lines.
//
// - what the run tells the sysop on standard error beside those messages:
//   the warnings on the configuration ("<tool>:<path>:<line>: warning:
//   ..."), the system's reason after a failure to open, read or write, and
//   the hint after an argument mistake; the control bytes these quote from
//   a file or an argument, shown as `cat -v` shows them, so that none
//   reaches a terminal;
// - what the look before writing takes for a configuration's AREA line
//   (reads_as_area_line), which the tools' own lines never are.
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
#include "file_identity.h"
#include "output_file.h"
#include "streams.h"
#include "tokens.h"

// The tools' version, "1.0" say: the build hands it to every part from the
// one place it is written.
#ifndef TOOLS_VERSION
#error "TOOLS_VERSION comes from the build"
#endif

// A configuration line holds 3999 bytes, a keyword is taken with a limit of
// 30 and every field with one of 100 (99 bytes and the terminator).
constexpr std::int32_t PREFS_LINE_SIZE = 4000;
constexpr std::uint32_t KEYWORD_LIMIT = 30;
constexpr std::uint32_t FIELD_LIMIT = 100;

struct ExportTool;
struct ReaderName;

// The output's block: every byte of the output is gathered here and reaches
// the file when the block is full and when the run ends.
constexpr std::size_t OUT_BLOCK_SIZE = 65536;

// One run: its two files, the reader of the configuration's lines and the
// output's block with the number of bytes it holds. The paths point into the
// process arguments. begin_export sets every field a run reads; the blocks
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
    const char* options;            // what --help says of each option, before the readers --for names
    const char* no_output_message;  // only the configuration was given
    const char* option_names;       // "GROUP and --for": how the reason after a third path names the options
    int rereads;                    // nonzero: the run reads the configuration twice, so it must rewind
    const ReaderName* readers;      // the readers --for names (reader_option.h), in their order
};

// The result of the steps of a run that let it go on; any other result is
// the run's exit status.
constexpr int EXPORT_READY = -1;

// An existing output is read this far for AREA lines before it is written
// over, and waited for this long while another run writes it.
constexpr std::uint64_t OUTPUT_LOOK_LIMIT = 1048576;
constexpr std::int32_t OUTPUT_LOCK_WAIT_MS = 10000;

// The start of a run, for a template whose first two entries are the
// configuration and output paths, up to the open configuration:
// - the template's values cleared and the process hook;
// - a lone argument that asks for help: "?" prints the listing; "--help",
//   "-h" and "/?" print the usage lines, the options and the readers --for
//   names, each with its half-line, then the listing; "--version" prints
//   the name and the version. Anywhere but alone these are arguments like
//   any other;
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
int begin_export(ExportRun* run, const ExportTool* tool, ArgEntry* args, int argc, const char* const* argv);

// 1 when `path` names a regular file that the run may read and whose first
// OUTPUT_LOOK_LIMIT bytes, read as configuration lines, hold a line that
// reads_as_area_line takes for an AREA line; the bytes from the limit on,
// those of a line across it too, are never looked at. Whatever the first
// line says, a header included, the look goes on. 0 for a file that cannot
// be read, a folder, a device or a pipe, which is never opened.
int output_holds_configuration(const char* path);

// The keyword of the lines output_holds_configuration looks for.
inline constexpr const char* AREA_LINE_WORD[] = { "AREA", NULL };
inline constexpr Keywords AREA_LINE_KEYWORD = make_keywords(AREA_LINE_WORD);

// 1 when `line` (a configuration line's text, as the line reader gives it)
// is an AREA line with a value: its keyword, taken as a keyword is, is AREA
// in any case (after blanks, quoted or escaped), and at least one more token
// follows it. The tools' own lines are made never to be one, so that a run
// never refuses an output that a run wrote. Most lines are known on their
// first byte, inline.
int reads_as_area_line_now(const char* line);

inline int reads_as_area_line(const char* line)
{
    if (AREA_LINE_KEYWORD.opens[static_cast<unsigned char>(line[0])] == 0)
        return 0;
    return reads_as_area_line_now(line);
}

// Opens the run's output once no other run writes it (output_open: a new
// file beside a regular one, else the output itself, emptied): it waits for
// another run's lock for up to OUTPUT_LOCK_WAIT_MS. Returns EXPORT_READY, or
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

// "Try '<tool> --help' for more information." on standard error, after
// a mistake in the arguments (standard output's message flushed first).
void print_usage_hint(const ExportTool* tool);

// The system's reason for the configuration's failed read, for fail_export.
const char* read_failure_reason(const ExportRun* run);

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

// The physical line number (from 1) of the configuration line read last.
std::uint32_t current_line(const ExportRun* run);

// "<tool>:<configuration path>:<line>: warning: <text>\n" on standard error.
// Every byte that standard error is given to quote (a path, a warning's
// text, the GROUP letters) goes out as `cat -v` shows a
// control byte: a byte below 0x20 as ^ and the byte plus 0x40 (^[ for ESC,
// ^I for a tab), 0x7F as ^?; every other byte, a backslash and the bytes
// from 0x80 up included, as it is. Standard output and the output file keep
// their bytes.
void warn_line(const ExportRun* run, std::uint32_t line, const char* text);

// warn_line for the line read last, unless that line had its warning in this
// pass already: a line gets at most one, whichever of its chunks is read.
void warn_current(ExportRun* run, const char* text);

// The warnings that lines of every keyword share, each a line's first when
// it applies, in this order: the line read last is longer than a line holds
// (a chunk of it opened with the keyword), or it comes before the first
// AREA line (for a keyword that belongs to an area: `keyword` names it;
// NULL for one that does not); else, from the notes of the fields read, a
// field cut at its limit, a single backslash dropped. Each returns 1 when
// it applied, so that the line's other warnings are not looked for.
// (The checks are inline, their warnings not: most lines have none.)
void warn_overlong_now(ExportRun* run);
void warn_before_area_now(ExportRun* run, const char* keyword);
void warn_field_notes_now(ExportRun* run, std::uint8_t notes);

inline int warn_overlong_line(ExportRun* run)
{
    if (!run->lines.overlong)
        return 0;
    warn_overlong_now(run);
    return 1;
}

inline int warn_before_area(ExportRun* run, int seen_area, const char* keyword)
{
    if (seen_area || keyword == NULL)
        return 0;
    warn_before_area_now(run, keyword);
    return 1;
}

inline int warn_field_notes(ExportRun* run, std::uint8_t notes)
{
    if (notes == 0)
        return 0;
    warn_field_notes_now(run, notes);
    return 1;
}

// At the start of a pass: when the configuration begins with the UTF-8
// byte-order mark and its first line, read without the mark, opens with one
// of `keywords`, warns on line 1 that the mark hides that keyword (the
// line's warning in this pass). `line` is a scratch buffer of
// PREFS_LINE_SIZE bytes.
void warn_byte_order_mark(ExportRun* run, const Keywords* keywords, char* line);

// The warnings on the whole configuration once it is read to its end:
// "<tool>:<path>: warning: no AREA line in this file" when `seen_area` is
// 0; "<tool>: warning: GROUP <letters> selects none of the <N> areas" when
// `groups` was given and turned away every one of `past_tags` areas (and
// there was at least one). Nothing after a read failure.
void warn_whole_file(const ExportRun* run, int seen_area, const char* groups, std::uint32_t past_tags,
                     std::uint32_t selected);

// read_keyword_line's result at the end of the configuration.
constexpr int END_OF_LINES = -1;

// Reads the configuration's lines (as file_read_line reads them, into `line`
// of PREFS_LINE_SIZE bytes) up to the next one whose keyword, taken with
// KEYWORD_LIMIT, is one of `keywords`, and returns its index; `*position`
// then stands past the keyword, on the line's fields. Returns END_OF_LINES at
// the end of the stream or on a read failure. A line that cannot name one of
// the keywords is known on its first byte and passed over in the reader's
// block without being stored (a CR LF line, a LF once read, opens no keyword
// either way).
inline int read_keyword_line(LineReader* lines, char* line, const Keywords* keywords, std::int32_t* position)
{
    for (;;) {
        if (file_read_wanted_line(lines, line, PREFS_LINE_SIZE, keywords->opens, NULL) == 0)
            return END_OF_LINES;
        *position = 0;
        int index = match_keyword(line, keywords, KEYWORD_LIMIT, position);
        if (index >= 0)
            return index;
    }
}

// The keywords these tools read, whose slips (tokens.h) both tools name,
// for the file is one: a pass that names them reads with Keywords made by
// make_keywords_naming_slips(words, TOOLS_KEYWORDS).
inline constexpr const char* TOOLS_WORDS[] = { "AREA", "EXPORT", "GROUP", "DESCRIPTION", "SYSOP", NULL };
inline constexpr SlipWords TOOLS_KEYWORDS = make_slip_words(TOOLS_WORDS);

// Warns of the line read last, `line`, when its keyword is a slip of one of
// `slips`' words: "EXPROT is not a keyword these tools read: did you mean
// EXPORT?" (warn_current), the last warning a line can have.
void warn_slip(ExportRun* run, const char* line, const SlipWords* slips);

// read_keyword_line for a pass that names slips, with `keywords` made by
// make_keywords_naming_slips: up to the next line whose keyword is one of
// `keywords`, with warn_slip for each line before it that
// file_read_wanted_line reads for a slip. The other lines are passed over in
// the reader's block as read_keyword_line passes them, known by their first
// bytes (slip_may_open).
inline int read_keyword_line_naming_slips(ExportRun* run, char* line, const Keywords* keywords, std::int32_t* position)
{
    for (;;) {
        if (file_read_wanted_line(&run->lines, line, PREFS_LINE_SIZE, keywords->sieve, keywords->slips) == 0)
            return END_OF_LINES;
        *position = 0;
        int index = match_keyword(line, keywords, KEYWORD_LIMIT, position);
        if (index >= 0)
            return index;
        warn_slip(run, line, keywords->slips);
    }
}

// A GROUP line's value, from `*position` in `line`: its first byte becomes
// `*group`; a line without a value leaves `*group` as it was.
void set_group(const char* line, std::int32_t* position, char* group);

// 1 for a template area's tag: "DEFAULT", or one whose first 8 characters are
// "DEFAULT_", in any case. Else 0.
int is_template_tag(const char* tag);

// 1 when an area of group letter `group` (0 for none) passes the GROUP
// option `groups` (NULL when the option is absent: every area passes).
int group_selected(char group, const char* groups);

// Appends a blank and the `field_length` bytes of `field` to the line of
// `*length` bytes in `line` (a buffer of `size` bytes) when both fit whole,
// and returns 1; else leaves the line as it is and returns 0, so a line
// never ends in part of a field.
inline int append_field(char* line, std::size_t* length, std::size_t size, const char* field,
                        std::size_t field_length)
{
    if (size == 0 || *length + 1 + field_length > size - 1)
        return 0;
    line[*length] = ' ';
    std::memcpy(line + *length + 1, field, field_length);
    *length += 1 + field_length;
    line[*length] = '\0';
    return 1;
}

// Writes `length` bytes to the run's output. Every byte of the output goes
// through the run's one output block, in the order it was written, and
// reaches the file when the block is full and when the run ends (the stream
// itself writes through). A failure shows in the stream's error flag, which
// end_export checks when it closes the output; after the first failed
// write nothing more is written, for the run has failed.
void write_output(ExportRun* run, const char* bytes, std::size_t length);

inline void write_output_text(ExportRun* run, const char* text)
{
    write_output(run, text, std::strlen(text));
}

// Writes the `length` bytes of `line` and a LF to the run's output.
void write_area_line(ExportRun* run, const char* line, std::size_t length);

#endif
