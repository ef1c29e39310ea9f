// The run's start and end, both tools' (exporter.h): begin_export reads as
// the run's table of contents, a call for each step, and every way a run
// ends, with its message, comes through end_before_output.
#include "exporter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "diagnostics.h"
#include "exit_status.h"
#include "output_block.h"

// Another run's lock on the output is waited for this long.
constexpr std::int32_t OUTPUT_LOCK_WAIT_MS = 10000;

const char* const REWIND_REASON = "the configuration is read twice, so it must be a file, not a pipe or a terminal";

// Every field a run reads, cleared, and the template's values at zero: a
// run may follow another in the same process.
static void clear_run(ExportRun* run, const ExportTool* tool, ArgEntry* args)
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
    for (ArgEntry* entry = args; entry->kind != ARG_END; ++entry)
        entry->value = 0;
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

// The help words' text: everything the tool takes, GROUP and --for as both
// tools take them, the readers of --for each with what its form is for.
static void print_help_text(const ExportTool* tool)
{
    std::printf("%s\n  GROUP <letters>  write only the areas whose group letter is one of these\n%s", tool->usage,
                tool->options);
    std::printf("  --for <name>     write the form of %s that one reader reads right,\n"
                "                   in place of the default form (also --for=<name>):\n",
                tool->output_noun);
    for (const ReaderName* reader = tool->readers; reader != NULL && reader->name != NULL; ++reader)
        std::printf("    %-10s %s\n", reader->name, reader->help);
}

// A lone help word or "--version": its text printed, 1; else 0.
static int answer_lone_word(const ExportTool* tool, ArgEntry* args, int argc, const char* const* argv)
{
    const char* lone = lone_argument(argc, argv);
    if (lone == NULL)
        return 0;
    if (std::strcmp(lone, "?") == 0 || is_help_word(lone)) {
        if (is_help_word(lone))
            print_help_text(tool);
        print_arg_help(args);
        return 1;
    }
    if (std::strcmp(lone, "--version") == 0) {
        std::printf("%s %s\n", tool->name, TOOLS_VERSION);
        return 1;
    }
    return 0;
}

// The parse and the two paths: EXPORT_READY with both set, else the run's
// end after the message and the hint.
static int take_paths(ExportRun* run, ArgEntry* args, int argc, const char* const* argv)
{
    const ExportTool* tool = run->tool;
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
    return EXPORT_READY;
}

// A failure before the output is opened: "<what> <path><after>\n", the
// reason on standard error, the run's end.
static int fail_before_output(ExportRun* run, const char* what, const char* path, const char* after,
                              const char* reason)
{
    std::printf("%s %s%s\n", what, path, after);
    print_reason(run->tool, path, reason);
    return end_before_output(run, EXIT_STATUS_FAILURE);
}

// The configuration opened, its stamp noted, its first block read and, for
// a tool that rereads it, its rewind tried: whatever can be known of the
// configuration before the output is opened, which empties it, is known
// first, so that a configuration that fails from the start never costs the
// old output.
static int open_configuration(ExportRun* run)
{
    run->prefs = file_open(run->prefs_path, OPEN_READ);
    if (run->prefs == NULL)
        return fail_before_output(run, "Failed to open", run->prefs_path, " for reading", system_reason(errno));
    run->prefs_stamped = file_stamp(run->prefs, &run->prefs_stamp);
    line_reader_start(&run->lines, run->prefs);
    if (line_reader_peek(&run->lines) < 0 && file_failed(run->prefs))
        return fail_before_output(run, "Failed to read", run->prefs_path, "", system_reason(run->lines.read_errno));
    // A pipe cannot be read twice; the seek itself reports nothing.
    if (run->tool->rereads && !rewind_export(run))
        return fail_before_output(run, "Failed to rewind", run->prefs_path, "", REWIND_REASON);
    return EXPORT_READY;
}

// The output path is never the configuration, nor a file that reads as
// one: EXPORT_READY, else the run's end after the message.
static int check_output_path(ExportRun* run)
{
    const int same = is_same_file(run->prefs, run->out_path);
    // What cannot be told apart from the configuration is never written
    // over.
    if (same == SAME_FILE_UNKNOWN)
        return fail_before_output(run, "Failed to open", run->out_path, " for writing", system_reason(errno));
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

// The run's start once --for is taken out of the arguments, step by step.
static int begin_export(ExportRun* run, const ExportTool* tool, ArgEntry* args, int argc, const char* const* argv)
{
    clear_run(run, tool, args);
    if (!platform_init())
        return EXIT_STATUS_FAILURE;
    if (answer_lone_word(tool, args, argc, argv))
        return end_before_output(run, EXIT_STATUS_SUCCESS);
    int status = take_paths(run, args, argc, argv);
    if (status == EXPORT_READY)
        status = open_configuration(run);
    if (status == EXPORT_READY)
        status = check_output_path(run);
    return status;
}

int start_export(ExportRun* run, const ExportTool* tool, ArgEntry* args, int argc, const char* const* argv,
                 int* reader)
{
    // The arguments without --for, the process's one copy: the run's paths
    // are read from them.
    static ReaderArgs kept;
    if (!take_reader_option(tool, argc, argv, &kept))
        return EXIT_STATUS_FAILURE;
    *reader = kept.reader;
    return begin_export(run, tool, args, kept.argc, kept.argv);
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
            return end_before_output(run, EXIT_STATUS_FAILURE);
        }
        return fail_before_output(run, "Failed to open", run->out_path, " for writing", system_reason(error_number));
    }
    // Every byte of the output goes through the run's block (write_output):
    // a buffer of the runtime's would only copy it once more, from the heap.
    file_write_through(run->output.stream);
    return EXPORT_READY;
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
    if (file_failed(run->prefs))
        return fail_export(run, "Failed to read", run->prefs_path, system_reason(run->lines.read_errno));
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
