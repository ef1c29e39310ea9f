#include "exporter.h"

#include <cstdio>
#include <cstring>

#include "exit_status.h"
#include "file_identity.h"
#include "text.h"
#include "tokens.h"

// The area lines gathered for one output; see write_area_line.
static char area_block[AREA_BLOCK_SIZE];
static std::size_t area_block_used = 0;
static FileHandle area_block_out = NULL;

// The one argument of a run that has only one, or NULL. A "/?" typed alone
// counts even when the Windows start-up has turned it into file names.
static const char* lone_argument(int argc, const char* const* argv)
{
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

// Ends a run before its output is opened: prints "<what> <path><tail>\n",
// closes the configuration, cleans up. Returns 10.
static int fail_before_output(ExportRun* run, const char* what, const char* path, const char* tail)
{
    std::printf("%s %s%s\n", what, path, tail);
    file_close(run->prefs);
    run->prefs = NULL;
    platform_cleanup();
    return EXIT_STATUS_FAILURE;
}

int begin_export(ExportRun* run, const ExportTool* tool, ArgEntry* args, int argc, const char* const* argv,
                 int* status)
{
    run->prefs = NULL;
    run->out = NULL;
    // A run may follow another in the same process: the parse needs every
    // value at zero.
    for (ArgEntry* entry = args; entry->kind != ARG_END; ++entry)
        entry->value = 0;
    area_block_used = 0;
    area_block_out = NULL;
    *status = EXIT_STATUS_FAILURE;
    if (!platform_init())
        return 0;

    const char* lone = lone_argument(argc, argv);
    if (lone != NULL && (std::strcmp(lone, "?") == 0 || is_help_word(lone))) {
        if (is_help_word(lone))
            std::printf("%s", tool->usage);
        print_arg_help(args);
        platform_cleanup();
        *status = EXIT_STATUS_SUCCESS;
        return 0;
    }
    if (lone != NULL && std::strcmp(lone, "--version") == 0) {
        std::printf("%s %s\n", tool->name, TOOLS_VERSION);
        platform_cleanup();
        *status = EXIT_STATUS_SUCCESS;
        return 0;
    }
    if (!parse_args(args, argc, argv)) {
        platform_cleanup();
        return 0;
    }

    run->prefs_path = arg_text(args[0]);
    run->out_path = arg_text(args[1]);
    if (run->prefs_path == NULL) {
        std::printf("No velmar.prefs file specified\n");
        platform_cleanup();
        return 0;
    }
    if (run->out_path == NULL) {
        std::printf("%s", tool->no_output_message);
        platform_cleanup();
        return 0;
    }

    run->prefs = file_open(run->prefs_path, OPEN_READ);
    if (run->prefs == NULL) {
        std::printf("Failed to open %s for reading\n", run->prefs_path);
        platform_cleanup();
        return 0;
    }
    // Whatever can be known of the configuration before the output is
    // opened, which empties it, is known first: a configuration that fails
    // from the start never costs the old output.
    if (file_peek_byte(run->prefs) < 0 && file_read_failed(run->prefs)) {
        *status = fail_before_output(run, "Failed to read", run->prefs_path, "");
        return 0;
    }
    // A pipe cannot be read twice; the seek itself reports nothing.
    if (tool->rereads) {
        file_seek(run->prefs, 0, SEEK_FROM_START);
        if (file_tell(run->prefs) != 0) {
            *status = fail_before_output(run, "Failed to rewind", run->prefs_path, "");
            return 0;
        }
    }
    if (is_same_file(run->prefs, run->out_path)) {
        *status = fail_before_output(run, "Failed to open", run->out_path,
                                     " for writing: it is the velmar.prefs file");
        return 0;
    }
    run->out = file_open(run->out_path, OPEN_WRITE);
    if (run->out == NULL) {
        std::printf("Failed to open %s for writing\n", run->out_path);
        file_close(run->prefs);
        platform_cleanup();
        return 0;
    }
    // The area lines come in blocks (write_area_line): a buffer of the
    // runtime's would only copy them once more, from the heap.
    file_write_through(run->out);
    return 1;
}

int fail_export(ExportRun* run, const char* what, const char* path)
{
    std::printf("%s %s\n", what, path);
    if (run->out != NULL) {
        flush_area_lines();
        file_close(run->out);
    }
    file_close(run->prefs);
    platform_cleanup();
    return EXIT_STATUS_FAILURE;
}

int end_export(ExportRun* run)
{
    if (file_read_failed(run->prefs))
        return fail_export(run, "Failed to read", run->prefs_path);
    // The output's own flush and close are where a full disk shows.
    flush_area_lines();
    int written = file_close_checked(run->out);
    run->out = NULL;
    if (!written)
        return fail_export(run, "Failed to write", run->out_path);
    file_close(run->prefs);
    platform_cleanup();
    return EXIT_STATUS_SUCCESS;
}

int is_template_tag(const char* tag)
{
    if (ascii_upper(static_cast<unsigned char>(tag[0])) != 'D')
        return 0;
    return text_equal_nocase(tag, "DEFAULT") || text_compare_prefix_nocase(tag, "DEFAULT_", 8) == 0;
}

int group_selected(char group, const char* groups)
{
    return groups == NULL || char_in_set(static_cast<unsigned char>(group), groups);
}

void flush_area_lines()
{
    if (area_block_used != 0)
        file_write(area_block_out, area_block, static_cast<std::int32_t>(area_block_used));
    area_block_used = 0;
}

void write_area_line(FileHandle out, const char* line, std::size_t length)
{
    if (out != area_block_out || area_block_used + length + 1 > sizeof area_block) {
        flush_area_lines();
        area_block_out = out;
    }
    if (length + 1 > sizeof area_block) {
        file_write(out, line, static_cast<std::int32_t>(length));
        file_write_byte(out, '\n');
        return;
    }
    std::memcpy(area_block + area_block_used, line, length);
    area_block_used += length;
    area_block[area_block_used++] = '\n';
}

int append_field(char* line, std::size_t* length, std::size_t size, const char* field)
{
    return append_field_sized(line, length, size, field, std::strlen(field));
}

int append_field_sized(char* line, std::size_t* length, std::size_t size, const char* field,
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
