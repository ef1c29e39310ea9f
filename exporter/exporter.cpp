#include "exporter.h"

#include <cstdio>
#include <cstring>

#include "exit_status.h"
#include "file_identity.h"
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

// Ends a run before its output is opened, its message (if any) printed: the
// configuration closed when it is open, the process hook undone. Returns
// `status`.
static int end_before_output(ExportRun* run, int status)
{
    if (run->prefs != NULL) {
        file_close(run->prefs);
        run->prefs = NULL;
    }
    platform_cleanup();
    return status;
}

int begin_export(ExportRun* run, const ExportTool* tool, ArgEntry* args, int argc, const char* const* argv)
{
    run->tool = tool;
    run->warned_line = 0;
    run->prefs_path = NULL;
    run->out_path = NULL;
    run->prefs = NULL;
    run->out = NULL;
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
            std::printf("%s", tool->usage);
        print_arg_help(args);
        return end_before_output(run, EXIT_STATUS_SUCCESS);
    }
    if (lone != NULL && std::strcmp(lone, "--version") == 0) {
        std::printf("%s %s\n", tool->name, TOOLS_VERSION);
        return end_before_output(run, EXIT_STATUS_SUCCESS);
    }
    if (!parse_args(args, argc, argv))
        return end_before_output(run, EXIT_STATUS_FAILURE);

    run->prefs_path = arg_text(args[0]);
    run->out_path = arg_text(args[1]);
    if (run->prefs_path == NULL) {
        std::printf("No velmar.prefs file specified\n");
        return end_before_output(run, EXIT_STATUS_FAILURE);
    }
    if (run->out_path == NULL) {
        std::printf("%s", tool->no_output_message);
        return end_before_output(run, EXIT_STATUS_FAILURE);
    }

    run->prefs = file_open(run->prefs_path, OPEN_READ);
    if (run->prefs == NULL) {
        std::printf("Failed to open %s for reading\n", run->prefs_path);
        return end_before_output(run, EXIT_STATUS_FAILURE);
    }
    // Whatever can be known of the configuration before the output is
    // opened, which empties it, is known first: a configuration that fails
    // from the start never costs the old output.
    line_reader_start(&run->lines, run->prefs);
    if (line_reader_peek(&run->lines) < 0 && file_read_failed(run->prefs)) {
        std::printf("Failed to read %s\n", run->prefs_path);
        return end_before_output(run, EXIT_STATUS_FAILURE);
    }
    // A pipe cannot be read twice; the seek itself reports nothing.
    if (tool->rereads) {
        if (!rewind_export(run)) {
            std::printf("Failed to rewind %s\n", run->prefs_path);
            return end_before_output(run, EXIT_STATUS_FAILURE);
        }
    }
    if (is_same_file(run->prefs, run->out_path)) {
        std::printf("Failed to open %s for writing: it is the velmar.prefs file\n", run->out_path);
        return end_before_output(run, EXIT_STATUS_FAILURE);
    }
    run->out = file_open(run->out_path, OPEN_WRITE);
    if (run->out == NULL) {
        std::printf("Failed to open %s for writing\n", run->out_path);
        return end_before_output(run, EXIT_STATUS_FAILURE);
    }
    // Every byte of the output goes through the run's block (write_output):
    // a buffer of the runtime's would only copy it once more, from the heap.
    file_write_through(run->out);
    return EXPORT_READY;
}

// Writes what the output block holds to the output.
static void flush_output(ExportRun* run)
{
    file_write(run->out, run->out_block, static_cast<std::int32_t>(run->out_used));
    run->out_used = 0;
}

int fail_export(ExportRun* run, const char* what, const char* path)
{
    std::printf("%s %s\n", what, path);
    if (run->out != NULL) {
        flush_output(run);
        file_close(run->out);
        run->out = NULL;
    }
    return end_before_output(run, EXIT_STATUS_FAILURE);
}

int end_export(ExportRun* run)
{
    if (file_read_failed(run->prefs))
        return fail_export(run, "Failed to read", run->prefs_path);
    // The output's last writes and its close are where a full disk shows.
    flush_output(run);
    int written = file_close_checked(run->out);
    run->out = NULL;
    if (!written)
        return fail_export(run, "Failed to write", run->out_path);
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
    std::fprintf(stderr, "%s:%s:%lu: warning: %s\n", run->tool->command, run->prefs_path,
                 static_cast<unsigned long>(line), text);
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
