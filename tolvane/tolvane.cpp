// Tolvane's run: the areas.bbs file from the tosser's configuration.
//
// Pass 1 reads the whole configuration for the sysop's name, which the
// origin line at the top needs although SYSOP may stand anywhere; the file is
// then rewound and pass 2 turns each AREA line, with the EXPORT and GROUP
// lines after it, into one output line.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "command_line.h"
#include "exit_status.h"
#include "streams.h"
#include "text.h"
#include "tokens.h"

#include "tolvane.h"

#ifndef TOLVANE_VERSION
#error "TOLVANE_VERSION comes from the build"
#endif

constexpr std::int32_t PREFS_LINE_SIZE = 4000;
constexpr std::uint32_t KEYWORD_LIMIT = 30;
constexpr std::uint32_t FIELD_LIMIT = 100;
constexpr std::size_t OUT_LINE_SIZE = 4000;

enum TemplateEntry { ENTRY_PREFS, ENTRY_AREAS, ENTRY_GROUP };

static ArgEntry arg_template[] = {
    { ARG_STRING, NULL, 0 },
    { ARG_STRING, NULL, 0 },
    { ARG_STRING, "GROUP", 0 },
    { ARG_END, NULL, 0 },
};

static char prefs_line[PREFS_LINE_SIZE];
static char keyword[32];
static char token[FIELD_LIMIT];
static char sysop_name[FIELD_LIMIT];
static char area_tag[FIELD_LIMIT];
static char area_type[FIELD_LIMIT];
static char area_path[FIELD_LIMIT];
static char area_group;
// The pending line of the current area; empty while no area is pending
// (before the first AREA line, and after an AREA line without a tag).
static char out_line[OUT_LINE_SIZE];
static std::size_t out_length;

static void emit_area_line(FileHandle out)
{
    if (text_equal_nocase(area_tag, "DEFAULT"))
        return;
    if (text_compare_prefix_nocase(area_tag, "DEFAULT_", 8) == 0)
        return;
    const char* groups = arg_text(arg_template[ENTRY_GROUP]);
    if (groups != NULL && !char_in_set(static_cast<std::uint8_t>(area_group), groups))
        return;
    file_printf(out, "%s\n", out_line);
}

static void start_area(FileHandle out, std::int32_t* pos)
{
    if (out_line[0] != '\0')
        emit_area_line(out);
    area_group = 0;
    next_token(area_tag, prefs_line, FIELD_LIMIT, pos);
    next_token(token, prefs_line, FIELD_LIMIT, pos);
    next_token(area_type, prefs_line, FIELD_LIMIT, pos);
    next_token(area_path, prefs_line, FIELD_LIMIT, pos);

    int length;
    if (area_tag[0] == '\0')
        length = 0;
    else if (text_equal_nocase(area_type, "MSG"))
        length = std::snprintf(out_line, sizeof out_line, "%s %s", area_path, area_tag);
    else if (text_equal_nocase(area_type, "JAM"))
        length = std::snprintf(out_line, sizeof out_line, "!%s %s", area_path, area_tag);
    else
        length = std::snprintf(out_line, sizeof out_line, "%s:%s %s", area_type, area_path, area_tag);
    // Three fields of at most 99 bytes always fit.
    out_line[length] = '\0';
    out_length = static_cast<std::size_t>(length);
}

// Appends each export entry that fits whole; an entry that does not is left
// out, so the line never ends in part of a node address.
static void add_exports(std::int32_t* pos)
{
    while (next_token(token, prefs_line, FIELD_LIMIT, pos)) {
        if (out_line[0] == '\0')
            continue;
        const char* entry = token;
        if (entry[0] == '!' || entry[0] == '%')
            ++entry;
        std::size_t length = std::strlen(entry);
        if (out_length + 1 + length > OUT_LINE_SIZE - 1)
            continue;
        out_line[out_length] = ' ';
        std::memcpy(out_line + out_length + 1, entry, length + 1);
        out_length += 1 + length;
    }
}

static void set_group(std::int32_t* pos)
{
    if (next_token(token, prefs_line, FIELD_LIMIT, pos))
        area_group = token[0];
}

// Reads lines until the end of the configuration. Returns 0 when the reading
// ended in a read failure rather than at the end of the file.
static int read_sysop_pass(FileHandle prefs)
{
    while (file_read_line(prefs, prefs_line, PREFS_LINE_SIZE) != 0) {
        std::int32_t pos = 0;
        next_token(keyword, prefs_line, KEYWORD_LIMIT, &pos);
        if (text_equal_nocase(keyword, "SYSOP"))
            next_token(sysop_name, prefs_line, FIELD_LIMIT, &pos);
    }
    return !file_read_failed(prefs);
}

static int read_area_pass(FileHandle prefs, FileHandle out)
{
    while (file_read_line(prefs, prefs_line, PREFS_LINE_SIZE) != 0) {
        std::int32_t pos = 0;
        next_token(keyword, prefs_line, KEYWORD_LIMIT, &pos);
        if (text_equal_nocase(keyword, "AREA"))
            start_area(out, &pos);
        else if (text_equal_nocase(keyword, "EXPORT"))
            add_exports(&pos);
        else if (text_equal_nocase(keyword, "GROUP"))
            set_group(&pos);
    }
    if (file_read_failed(prefs))
        return 0;
    if (out_line[0] != '\0')
        emit_area_line(out);
    return 1;
}

void write_header(FileHandle out, const char* stamp)
{
    // The runtime's text ends in its own LF, which makes the empty third
    // line; without a text the time line stays, empty, and so does that line.
    if (stamp == NULL)
        stamp = "\n";
    file_printf(out, "; Generated by Tolvane %s\n; %s\n", TOLVANE_VERSION, stamp);
}

// Every run starts from the state a fresh process has.
static void reset_state()
{
    for (ArgEntry* entry = arg_template; entry->kind != ARG_END; ++entry)
        entry->value = 0;
    prefs_line[0] = '\0';
    sysop_name[0] = '\0';
    area_tag[0] = '\0';
    area_type[0] = '\0';
    area_path[0] = '\0';
    area_group = 0;
    out_line[0] = '\0';
    out_length = 0;
}

static int failed_run(FileHandle prefs, FileHandle out)
{
    if (out != NULL)
        file_close(out);
    if (prefs != NULL)
        file_close(prefs);
    platform_cleanup();
    return EXIT_STATUS_FAILURE;
}

int run_tolvane(int argc, const char* const* argv)
{
    reset_state();
    if (!platform_init())
        return EXIT_STATUS_FAILURE;

    if (argc == 2 && std::strcmp(argv[1], "?") == 0) {
        print_arg_help(arg_template);
        platform_cleanup();
        return EXIT_STATUS_SUCCESS;
    }
    if (!parse_args(arg_template, argc, argv))
        return failed_run(NULL, NULL);

    const char* prefs_path = arg_text(arg_template[ENTRY_PREFS]);
    const char* areas_path = arg_text(arg_template[ENTRY_AREAS]);
    if (prefs_path == NULL) {
        std::printf("No velmar.prefs file specified\n");
        return failed_run(NULL, NULL);
    }
    if (areas_path == NULL) {
        std::printf("No areas.bbs file specified\n");
        return failed_run(NULL, NULL);
    }

    FileHandle prefs = file_open(prefs_path, OPEN_READ);
    if (prefs == NULL) {
        std::printf("Failed to open %s for reading\n", prefs_path);
        return failed_run(NULL, NULL);
    }
    FileHandle out = file_open(areas_path, OPEN_WRITE);
    if (out == NULL) {
        std::printf("Failed to open %s for writing\n", areas_path);
        return failed_run(prefs, NULL);
    }

    std::time_t now = std::time(NULL);
    write_header(out, std::ctime(&now));
    std::strcpy(sysop_name, "Sysop");
    if (!read_sysop_pass(prefs)) {
        std::printf("Failed to read %s\n", prefs_path);
        return failed_run(prefs, out);
    }
    file_printf(out, "%s ! %s\n", "Default origin", sysop_name);

    file_seek(prefs, 0, SEEK_FROM_START);
    if (file_tell(prefs) != 0) {
        std::printf("Failed to rewind %s\n", prefs_path);
        return failed_run(prefs, out);
    }
    if (!read_area_pass(prefs, out)) {
        std::printf("Failed to read %s\n", prefs_path);
        return failed_run(prefs, out);
    }

    if (!file_close_checked(out)) {
        std::printf("Failed to write %s\n", areas_path);
        return failed_run(prefs, NULL);
    }
    file_close(prefs);
    platform_cleanup();
    return EXIT_STATUS_SUCCESS;
}
