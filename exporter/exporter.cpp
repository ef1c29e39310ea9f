#include "exporter.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "exit_status.h"
#include "file_identity.h"
#include "reader_option.h"
#include "text.h"
#include "tokens.h"

// The one argument of a run that has only one, or NULL. A "?" or "/?"
// typed alone counts even when the Windows start-up has turned it into the
// names of the one-letter files it matches: else "?" in a folder holding
// two of them would read the first and write over the second.
static const char* lone_argument(int argc, const char* const* argv)
{
    if (process_typed_alone("?"))
        return "?";
    if (process_typed_alone("/?"))
        return "/?";
    return argc == 2 ? argv[1] : NULL;
}

// The words that ask for the usage line and the listing when they come alone.
static const char* const HELP_WORDS[] = { "--help", "-h", "/?", NULL };

static int is_help_word(const char* arg)
{
    for (const char* const* word = HELP_WORDS; *word != NULL; ++word) {
        if (std::strcmp(arg, *word) == 0)
            return 1;
    }
    return 0;
}

// Standard error's block, one for the process as standard error is: what a
// run says there goes out a block at a time (a configuration may hold a
// warning on every tenth line, and an unbuffered standard error would write
// each alone), and whenever standard output is about to speak and when the
// run ends, so that the two keep their order where they go to one file.
static char diagnostics_block[8192];
static std::size_t diagnostics_used = 0;

static void flush_diagnostics()
{
    if (diagnostics_used != 0) {
        std::fwrite(diagnostics_block, 1, diagnostics_used, stderr);
        // Where the runtime gives standard error a buffer (Windows, see
        // console_win32.cpp), the bytes leave it now too.
        std::fflush(stderr);
    }
    diagnostics_used = 0;
}

static void add_diagnostic(const char* bytes, std::size_t length)
{
    if (length > sizeof diagnostics_block - diagnostics_used) {
        flush_diagnostics();
        if (length > sizeof diagnostics_block) {
            std::fwrite(bytes, 1, length, stderr);
            std::fflush(stderr);
            return;
        }
    }
    std::memcpy(diagnostics_block + diagnostics_used, bytes, length);
    diagnostics_used += length;
}

static void add_diagnostic_text(const char* text)
{
    add_diagnostic(text, std::strlen(text));
}

// Whether one of the eight bytes of `word` is a control byte, below 0x20 or
// 0x7F: a byte below n (at most 0x80) borrows into its top bit when n is
// taken from it, and no byte at or above 0x80 counts.
static bool has_control_byte(std::uint64_t word)
{
    constexpr std::uint64_t ONES = 0x0101010101010101u;
    constexpr std::uint64_t TOPS = 0x8080808080808080u;
    const std::uint64_t del = word ^ (0x7F * ONES);
    return ((((word - 0x20 * ONES) & ~word) | ((del - ONES) & ~del)) & TOPS) != 0;
}

// Bytes quoted from a file or an argument: a control byte goes out as `cat
// -v` shows it, ^ and a letter, so that no escape sequence, bell or
// carriage return of the configuration's reaches a terminal. The bytes are
// looked at eight at a time up to the first word with a control byte (the
// warnings of a large configuration cost a tenth of Quillet's instructions
// looked at one at a time), and from there one at a time.
static void add_diagnostic_shown(const char* bytes, std::size_t length)
{
    std::size_t plain = 0;
    for (; length - plain >= 8; plain += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + plain, 8);
        if (has_control_byte(word))
            break;
    }
    std::size_t from = 0;
    for (std::size_t i = plain; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c != 0x7F)
            continue;
        add_diagnostic(bytes + from, i - from);
        const char shown[2] = { '^', c == 0x7F ? '?' : static_cast<char>(c + 0x40) };
        add_diagnostic(shown, 2);
        from = i + 1;
    }
    add_diagnostic(bytes + from, length - from);
}

static bool holds_control_byte(const char* text)
{
    for (const char* p = text; *p != '\0'; ++p) {
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F)
            return true;
    }
    return false;
}

static void add_diagnostic_shown_text(const char* text)
{
    add_diagnostic_shown(text, std::strlen(text));
}

static void add_diagnostic_number(std::uint32_t number)
{
    char digits[10];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    add_diagnostic(digits, static_cast<std::size_t>(end - digits));
}

const char* const REWIND_REASON = "the configuration is read twice, so it must be a file, not a pipe or a terminal";

// The system's text for `error_number`; a failure that left no errno is
// told as an input/output error.
static const char* system_reason(int error_number)
{
    return std::strerror(error_number != 0 ? error_number : EIO);
}

// "<tool>: <path>: <reason>" on standard error, after the standard output's
// message, which is flushed first so that the two come in their order where
// both streams go to one file.
static void print_reason(const ExportTool* tool, const char* path, const char* reason)
{
    std::fflush(stdout);
    add_diagnostic_text(tool->command);
    add_diagnostic_text(": ");
    add_diagnostic_shown_text(path);
    add_diagnostic_text(": ");
    add_diagnostic_shown_text(reason);
    add_diagnostic_text("\n");
    flush_diagnostics();
}

// Before the hint, after "Too many arguments" for a third path that looks
// like an option written the way of other tools: what became of it.
static void print_third_path_reason(const ExportTool* tool, const char* path)
{
    std::fflush(stdout);
    add_diagnostic_text(tool->command);
    add_diagnostic_text(": ");
    add_diagnostic_shown_text(path);
    add_diagnostic_text(" was taken for a third path: ");
    add_diagnostic_text(tool->option_names);
    add_diagnostic_text(" are written as shown in --help\n");
}

void print_usage_hint(const ExportTool* tool)
{
    std::fflush(stdout);
    add_diagnostic_text("Try '");
    add_diagnostic_text(tool->command);
    add_diagnostic_text(" --help' for more information.\n");
    flush_diagnostics();
}

// The help words' text: everything the tool takes, the readers of --for
// each with what its form is for.
static void print_help_text(const ExportTool* tool)
{
    std::printf("%s%s", tool->usage, tool->options);
    for (const ReaderName* reader = tool->readers; reader != NULL && reader->name != NULL; ++reader)
        std::printf("    %-10s %s\n", reader->name, reader->help);
}

// Ends a run before its output is opened, its message (if any) printed: the
// configuration closed when it is open, the process hook undone. Returns
// `status`.
static int end_before_output(ExportRun* run, int status)
{
    if (run->prefs != NULL) {
        file_close(run->prefs);
        run->prefs = NULL;
    }
    flush_diagnostics();
    platform_cleanup();
    return status;
}

// 1 when `lines`, from the start of a file, reads within its first
// OUTPUT_LOOK_LIMIT bytes as a configuration with at least one area: a line
// that reads_as_area_line takes for an AREA line. The bytes from the limit
// on are never looked at, those of a line across it included. No line ends
// the look before the limit: a configuration may open with any comment,
// Tolvane's header too.
static int holds_area_lines(LineReader* lines)
{
    char line[PREFS_LINE_SIZE];
    for (std::uint64_t start = 0; start < OUTPUT_LOOK_LIMIT; start = line_reader_offset(lines)) {
        if (file_read_line(lines, line, PREFS_LINE_SIZE) == 0)
            return 0;
        if (line_reader_offset(lines) > OUTPUT_LOOK_LIMIT)
            line[OUTPUT_LOOK_LIMIT - start] = '\0';
        if (reads_as_area_line(line))
            return 1;
    }
    return 0;
}

int reads_as_area_line_now(const char* line)
{
    std::int32_t position = 0;
    char token[FIELD_LIMIT];
    return match_keyword(line, &AREA_LINE_KEYWORD, KEYWORD_LIMIT, &position) >= 0
        && next_token(token, line, FIELD_LIMIT, &position);
}

int output_holds_configuration(const char* path)
{
    FileHandle file = open_regular_file(path);
    if (file == NULL)
        return 0;
    // A reader of its own: the run's reader holds the configuration's
    // first block, which a pipe cannot give again.
    LineReader lines;
    line_reader_start(&lines, file);
    const int holds = holds_area_lines(&lines);
    file_close(file);
    return holds;
}

int begin_export(ExportRun* run, const ExportTool* tool, ArgEntry* args, int argc, const char* const* argv)
{
    run->tool = tool;
    run->warned_line = 0;
    run->out_errno = 0;
    run->prefs_path = NULL;
    run->out_path = NULL;
    run->prefs = NULL;
    output_none(&run->output);
    run->prefs_stamped = 0;
    run->prefs_path_plain = 0;
    run->out_used = 0;
    // A run may follow another in the same process: the parse needs every
    // value at zero.
    for (ArgEntry* entry = args; entry->kind != ARG_END; ++entry)
        entry->value = 0;
    if (!platform_init())
        return EXIT_STATUS_FAILURE;

    const char* lone = lone_argument(argc, argv);
    if (lone != NULL && (std::strcmp(lone, "?") == 0 || is_help_word(lone))) {
        if (is_help_word(lone))
            print_help_text(tool);
        print_arg_help(args);
        return end_before_output(run, EXIT_STATUS_SUCCESS);
    }
    if (lone != NULL && std::strcmp(lone, "--version") == 0) {
        std::printf("%s %s\n", tool->name, TOOLS_VERSION);
        return end_before_output(run, EXIT_STATUS_SUCCESS);
    }
    int extra;
    if (!parse_args_noting(args, argc, argv, &extra)) {
        if (extra != 0 && (argv[extra][0] == '-' || argv[extra][0] == '/'))
            print_third_path_reason(tool, argv[extra]);
        print_usage_hint(tool);
        return end_before_output(run, EXIT_STATUS_FAILURE);
    }

    run->prefs_path = arg_text(args[0]);
    run->out_path = arg_text(args[1]);
    run->prefs_path_plain = run->prefs_path != NULL && !holds_control_byte(run->prefs_path);
    if (run->prefs_path == NULL) {
        std::printf("No velmar.prefs file specified\n");
        print_usage_hint(tool);
        return end_before_output(run, EXIT_STATUS_FAILURE);
    }
    if (run->out_path == NULL) {
        std::printf("%s", tool->no_output_message);
        print_usage_hint(tool);
        return end_before_output(run, EXIT_STATUS_FAILURE);
    }
    // On Windows the runtime has expanded the patterns among the arguments:
    // a name it made up is never the one to write over.
    if (!process_typed_argument(run->out_path)) {
        std::printf("Failed to open %s for writing: the name comes from a wildcard\n", run->out_path);
        return end_before_output(run, EXIT_STATUS_FAILURE);
    }

    run->prefs = file_open(run->prefs_path, OPEN_READ);
    if (run->prefs == NULL) {
        const int error_number = errno;
        std::printf("Failed to open %s for reading\n", run->prefs_path);
        print_reason(tool, run->prefs_path, system_reason(error_number));
        return end_before_output(run, EXIT_STATUS_FAILURE);
    }
    run->prefs_stamped = file_stamp(run->prefs, &run->prefs_stamp);
    // Whatever can be known of the configuration before the output is
    // opened, which empties it, is known first: a configuration that fails
    // from the start never costs the old output.
    line_reader_start(&run->lines, run->prefs);
    if (line_reader_peek(&run->lines) < 0 && file_read_failed(run->prefs)) {
        std::printf("Failed to read %s\n", run->prefs_path);
        print_reason(tool, run->prefs_path, read_failure_reason(run));
        return end_before_output(run, EXIT_STATUS_FAILURE);
    }
    // A pipe cannot be read twice; the seek itself reports nothing.
    if (tool->rereads) {
        if (!rewind_export(run)) {
            std::printf("Failed to rewind %s\n", run->prefs_path);
            print_reason(tool, run->prefs_path, REWIND_REASON);
            return end_before_output(run, EXIT_STATUS_FAILURE);
        }
    }
    const int same = is_same_file(run->prefs, run->out_path);
    if (same == SAME_FILE_UNKNOWN) {
        // What cannot be told apart from the configuration is never
        // written over.
        const int error_number = errno;
        std::printf("Failed to open %s for writing\n", run->out_path);
        print_reason(tool, run->out_path, system_reason(error_number));
        return end_before_output(run, EXIT_STATUS_FAILURE);
    }
    if (same) {
        std::printf("Failed to open %s for writing: it is the velmar.prefs file\n", run->out_path);
        return end_before_output(run, EXIT_STATUS_FAILURE);
    }
    // Paths given the wrong way round, or a configuration coming through a
    // pipe with the output naming the file itself.
    if (output_holds_configuration(run->out_path)) {
        std::printf("Failed to open %s for writing: it holds AREA lines, as a velmar.prefs file does\n",
                    run->out_path);
        return end_before_output(run, EXIT_STATUS_FAILURE);
    }
    return EXPORT_READY;
}

int open_export_output(ExportRun* run)
{
    int busy;
    if (!output_open(&run->output, run->out_path, run->tool->command, OUTPUT_LOCK_WAIT_MS, &busy)) {
        const int error_number = errno;
        // What the first pass found comes before the failure's message.
        flush_diagnostics();
        if (busy) {
            std::printf("Failed to open %s for writing: another run is writing it\n", run->out_path);
        } else {
            std::printf("Failed to open %s for writing\n", run->out_path);
            print_reason(run->tool, run->out_path, system_reason(error_number));
        }
        return end_before_output(run, EXIT_STATUS_FAILURE);
    }
    // Every byte of the output goes through the run's block (write_output):
    // a buffer of the runtime's would only copy it once more, from the heap.
    file_write_through(run->output.stream);
    return EXPORT_READY;
}

// Writes what the output block holds to the output, unless a write has
// failed already: the run has failed then, and a full disk is not tried
// again for every block the run has left to write.
static void flush_output(ExportRun* run)
{
    if (run->out_errno != 0) {
        run->out_used = 0;
        return;
    }
    // The runtime may count a write to an unbuffered stream as done and
    // record its failure only in the stream's error flag.
    FileHandle out = run->output.stream;
    const bool written = file_write(out, run->out_block, static_cast<std::int32_t>(run->out_used)) != 0;
    if (!written || file_read_failed(out))
        run->out_errno = errno != 0 ? errno : EIO;
    run->out_used = 0;
}

// Ends a failed run once its message is printed: a new file is removed and
// the old output stays as it was; an output written in place gets what the
// output block holds. Both files are closed. Returns 10.
static int close_failed_run(ExportRun* run)
{
    if (run->output.stream != NULL) {
        if (!run->output.replaces)
            flush_output(run);
        output_discard(&run->output);
    }
    return end_before_output(run, EXIT_STATUS_FAILURE);
}

const char* read_failure_reason(const ExportRun* run)
{
    return system_reason(run->lines.read_errno);
}

int fail_export(ExportRun* run, const char* what, const char* path, const char* reason)
{
    flush_diagnostics();
    std::printf("%s %s\n", what, path);
    if (reason != NULL)
        print_reason(run->tool, path, reason);
    return close_failed_run(run);
}

void (*export_pass_hook)(ExportRun* run) = NULL;

int check_pass(ExportRun* run)
{
    if (export_pass_hook != NULL)
        export_pass_hook(run);
    if (file_read_failed(run->prefs))
        return fail_export(run, "Failed to read", run->prefs_path, read_failure_reason(run));
    FileStamp now;
    if (run->prefs_stamped && (!file_stamp(run->prefs, &now) || !same_stamp(now, run->prefs_stamp))) {
        flush_diagnostics();
        std::printf("Failed to read %s: it changed while it was read\n", run->prefs_path);
        return close_failed_run(run);
    }
    return EXPORT_READY;
}

int end_export(ExportRun* run)
{
    const int status = check_pass(run);
    if (status != EXPORT_READY)
        return status;
    // The output's last writes, its sync and close, and its replacement
    // are where a full disk, or a reader holding the output, shows.
    flush_output(run);
    errno = 0;
    const int written = output_commit(&run->output, OUTPUT_LOCK_WAIT_MS);
    if (run->out_errno == 0)
        run->out_errno = errno;
    if (written == OUTPUT_HELD)
        return fail_export(run, "Failed to write", run->out_path,
                           "another program holds it open, so it cannot be replaced");
    if (written != OUTPUT_WRITTEN)
        return fail_export(run, "Failed to write", run->out_path, system_reason(run->out_errno));
    return end_before_output(run, EXIT_STATUS_SUCCESS);
}

int rewind_export(ExportRun* run)
{
    file_seek(run->prefs, 0, SEEK_FROM_START);
    if (file_tell(run->prefs) != 0)
        return 0;
    line_reader_start(&run->lines, run->prefs);
    run->warned_line = 0;
    return 1;
}

std::uint32_t current_line(const ExportRun* run)
{
    return run->lines.line;
}

void warn_line(const ExportRun* run, std::uint32_t line, const char* text)
{
    const char* command = run->tool->command;
    const std::size_t command_length = std::strlen(command);
    const std::size_t path_length = std::strlen(run->prefs_path);
    const std::size_t text_length = std::strlen(text);
    static constexpr char WARNING[] = ": warning: ";
    constexpr std::size_t WARNING_LENGTH = sizeof WARNING - 1;
    // A warning goes out whole, in one write, when the block can hold it:
    // "<tool>:<path>:", the line's ten digits at most, ": warning: ", the
    // text and its LF, the path and the text shown in at most two bytes a
    // byte.
    const std::size_t most = command_length + 2 * path_length + 2 + 10 + WARNING_LENGTH + 2 * text_length + 1;
    if (most > sizeof diagnostics_block - diagnostics_used)
        flush_diagnostics();
    add_diagnostic(command, command_length);
    add_diagnostic(":", 1);
    if (run->prefs_path_plain)
        add_diagnostic(run->prefs_path, path_length);
    else
        add_diagnostic_shown(run->prefs_path, path_length);
    add_diagnostic(":", 1);
    add_diagnostic_number(line);
    add_diagnostic(WARNING, WARNING_LENGTH);
    add_diagnostic_shown(text, text_length);
    add_diagnostic("\n", 1);
}

void warn_overlong_now(ExportRun* run)
{
    warn_current(run, "line longer than 3999 bytes: the rest is read as a line of its own");
}

void warn_before_area_now(ExportRun* run, const char* keyword)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s line before any AREA line is ignored", keyword);
    warn_current(run, text);
}

void warn_field_notes_now(ExportRun* run, std::uint8_t notes)
{
    if ((notes & TOKEN_CUT) != 0)
        warn_current(run, "a field longer than 99 bytes is cut after 99");
    else
        warn_current(run, "a single backslash is dropped: write \\\\ for each backslash in this file");
}

void warn_byte_order_mark(ExportRun* run, const Keywords* keywords, char* line)
{
    LineReader* lines = &run->lines;
    if (line_reader_peek(lines) != 0xEF || lines->end - lines->start < 3)
        return;
    const char* from = lines->block + lines->start;
    if (from[1] != '\xBB' || from[2] != '\xBF')
        return;
    // Line 1 as the reader would give it without the mark: the whole file
    // up to a line's room lies in the reader's first block.
    from += 3;
    constexpr std::size_t ROOM = PREFS_LINE_SIZE - 1;
    std::size_t count = lines->end - lines->start - 3;
    if (count > ROOM)
        count = ROOM;
    // The line's end, a LF or a CR LF, ends a keyword alike.
    const char* lf = static_cast<const char*>(std::memchr(from, '\n', count));
    if (lf != NULL) {
        count = static_cast<std::size_t>(lf - from);
        if (count > 0 && from[count - 1] == '\r')
            --count;
    }
    std::memcpy(line, from, count);
    line[count] = '\0';
    std::int32_t position = 0;
    if (match_keyword(line, keywords, KEYWORD_LIMIT, &position) < 0)
        return;
    warn_line(run, 1, "the file begins with a UTF-8 byte-order mark, so the keyword of line 1 is not read");
    run->warned_line = 1;
}

void warn_whole_file(const ExportRun* run, int seen_area, const char* groups, std::uint32_t past_tags,
                     std::uint32_t selected)
{
    if (file_read_failed(run->prefs))
        return;
    if (!seen_area) {
        add_diagnostic_text(run->tool->command);
        add_diagnostic_text(":");
        add_diagnostic_shown_text(run->prefs_path);
        add_diagnostic_text(": warning: no AREA line in this file\n");
    }
    if (groups != NULL && past_tags != 0 && selected == 0) {
        add_diagnostic_text(run->tool->command);
        add_diagnostic_text(": warning: GROUP ");
        add_diagnostic_shown_text(groups);
        add_diagnostic_text(" selects none of the ");
        add_diagnostic_number(past_tags);
        add_diagnostic_text(" areas\n");
    }
}

void warn_slip(ExportRun* run, const char* line, const SlipWords* slips)
{
    char keyword[SLIP_TOKEN_SIZE];
    const int word = match_slip(line, slips, KEYWORD_LIMIT, keyword);
    if (word < 0)
        return;
    char text[2 * SLIP_TOKEN_SIZE + 64];
    std::snprintf(text, sizeof text, "%s is not a keyword these tools read: did you mean %s?", keyword,
                  slips->words[word]);
    warn_current(run, text);
}

void warn_current(ExportRun* run, const char* text)
{
    const std::uint32_t line = current_line(run);
    if (line == run->warned_line)
        return;
    run->warned_line = line;
    warn_line(run, line, text);
}

void set_group(const char* line, std::int32_t* position, char* group)
{
    char token[FIELD_LIMIT];
    if (next_token(token, line, FIELD_LIMIT, position))
        *group = token[0];
}

int is_template_tag(const char* tag)
{
    // "DEFAULT" in any case, then the end of the tag or an underscore.
    return text_compare_prefix_nocase(tag, "DEFAULT", 7) == 0 && (tag[7] == '\0' || tag[7] == '_');
}

int group_selected(char group, const char* groups)
{
    return groups == NULL || char_in_set(static_cast<unsigned char>(group), groups);
}

void write_output(ExportRun* run, const char* bytes, std::size_t length)
{
    while (length > OUT_BLOCK_SIZE - run->out_used) {
        const std::size_t take = OUT_BLOCK_SIZE - run->out_used;
        std::memcpy(run->out_block + run->out_used, bytes, take);
        run->out_used += take;
        flush_output(run);
        bytes += take;
        length -= take;
    }
    std::memcpy(run->out_block + run->out_used, bytes, length);
    run->out_used += length;
}

void write_area_line(ExportRun* run, const char* line, std::size_t length)
{
    write_output(run, line, length);
    if (run->out_used == OUT_BLOCK_SIZE)
        flush_output(run);
    run->out_block[run->out_used++] = '\n';
}
