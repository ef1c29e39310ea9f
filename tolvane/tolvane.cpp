// Tolvane's run: the areas.bbs file from the tosser's configuration.
//
// Pass 1 reads the whole configuration for the sysop's name, which the
// origin line at the top needs although SYSOP may stand anywhere; the file is
// then rewound and pass 2 turns each AREA line, with the EXPORT and GROUP
// lines after it, into one output line.
#include "tolvane.h"

#include <cstdint>
#include <cstring>
#include <ctime>

#include "command_line.h"
#include "exporter.h"
#include "text.h"
#include "tokens.h"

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

// The keywords each pass acts on; every other line is passed over.
static constexpr const char* SYSOP_WORDS[] = { "SYSOP", NULL };
static constexpr Keywords SYSOP_KEYWORDS = make_keywords(SYSOP_WORDS);
enum AreaKeyword { KEYWORD_AREA, KEYWORD_EXPORT, KEYWORD_GROUP };
static constexpr const char* AREA_WORDS[] = { "AREA", "EXPORT", "GROUP", NULL };
static constexpr Keywords AREA_KEYWORDS = make_keywords(AREA_WORDS);

static char prefs_line[PREFS_LINE_SIZE];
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
    if (is_template_tag(area_tag))
        return;
    if (!group_selected(area_group, arg_text(arg_template[ENTRY_GROUP])))
        return;
    write_area_line(out, out_line, out_length);
}

// The base of an area line: three fields of at most 99 bytes always fit.
static_assert(OUT_LINE_SIZE > 3 * FIELD_LIMIT, "an area's base fits its line");

static void append_text(const char* text)
{
    std::size_t length = std::strlen(text);
    std::memcpy(out_line + out_length, text, length + 1);
    out_length += length;
}

static void start_area(FileHandle out, std::int32_t* pos)
{
    if (out_line[0] != '\0')
        emit_area_line(out);
    area_group = 0;
    std::size_t tag_length;
    next_token_sized(area_tag, prefs_line, FIELD_LIMIT, pos, &tag_length);
    next_token(token, prefs_line, FIELD_LIMIT, pos);
    std::size_t type_length;
    next_token_sized(area_type, prefs_line, FIELD_LIMIT, pos, &type_length);
    next_token(area_path, prefs_line, FIELD_LIMIT, pos);

    out_line[0] = '\0';
    out_length = 0;
    if (area_tag[0] == '\0')
        return;
    bool three_letters = type_length == 3;
    if (three_letters && text_equal_nocase(area_type, "JAM")) {
        append_text("!");
    } else if (!three_letters || !text_equal_nocase(area_type, "MSG")) {
        append_text(area_type);
        append_text(":");
    }
    append_text(area_path);
    append_field_sized(out_line, &out_length, OUT_LINE_SIZE, area_tag, tag_length);
}

// Each entry follows a blank, its leading '!' or '%' dropped; an entry that
// does not fit whole is left out whole.
static void add_exports(std::int32_t* pos)
{
    if (out_line[0] == '\0')
        return;
    std::size_t length;
    while (next_token_sized(token, prefs_line, FIELD_LIMIT, pos, &length)) {
        const char* entry = token;
        if (entry[0] == '!' || entry[0] == '%') {
            ++entry;
            --length;
        }
        append_field_sized(out_line, &out_length, OUT_LINE_SIZE, entry, length);
    }
}

static void set_group(std::int32_t* pos)
{
    if (next_token(token, prefs_line, FIELD_LIMIT, pos))
        area_group = token[0];
}

static void read_sysop_pass(FileHandle prefs)
{
    std::int32_t pos;
    while (read_keyword_line(prefs, prefs_line, PREFS_LINE_SIZE, &SYSOP_KEYWORDS, KEYWORD_LIMIT, &pos)
           != END_OF_LINES)
        next_token(sysop_name, prefs_line, FIELD_LIMIT, &pos);
}

static void read_area_pass(FileHandle prefs, FileHandle out)
{
    std::int32_t pos;
    int keyword;
    while ((keyword = read_keyword_line(prefs, prefs_line, PREFS_LINE_SIZE, &AREA_KEYWORDS, KEYWORD_LIMIT, &pos))
           != END_OF_LINES) {
        switch (keyword) {
        case KEYWORD_AREA:
            start_area(out, &pos);
            break;
        case KEYWORD_EXPORT:
            add_exports(&pos);
            break;
        case KEYWORD_GROUP:
            set_group(&pos);
            break;
        default:
            break;
        }
    }
    if (out_line[0] != '\0')
        emit_area_line(out);
}

void write_header(FileHandle out, const char* stamp)
{
    // The runtime's text ends in its own LF, which makes the empty third
    // line; without a text the time line stays, empty, and so does that line.
    if (stamp == NULL)
        stamp = "\n";
    file_printf(out, "; Generated by Tolvane %s\n; %s\n", TOOLS_VERSION, stamp);
}

// Every run starts from the state a fresh process has.
static void reset_state()
{
    area_tag[0] = '\0';
    area_group = 0;
    out_line[0] = '\0';
    out_length = 0;
}

static const ExportTool TOLVANE = {
    "Tolvane",
    "Usage: tolvane <velmar.prefs> <areas.bbs> [GROUP <letters>]\n",
    "No areas.bbs file specified\n",
    1,
};

int run_tolvane(int argc, const char* const* argv)
{
    reset_state();
    ExportRun run;
    int status;
    if (!begin_export(&run, &TOLVANE, arg_template, argc, argv, &status))
        return status;

    std::time_t now = std::time(NULL);
    write_header(run.out, std::ctime(&now));
    std::strcpy(sysop_name, "Sysop");
    read_sysop_pass(run.prefs);
    if (file_read_failed(run.prefs))
        return fail_export(&run, "Failed to read", run.prefs_path);
    file_printf(run.out, "%s ! %s\n", "Default origin", sysop_name);

    // The start made sure the configuration rewinds; a file that stops
    // doing so halfway still ends the run.
    file_seek(run.prefs, 0, SEEK_FROM_START);
    if (file_tell(run.prefs) != 0)
        return fail_export(&run, "Failed to rewind", run.prefs_path);
    read_area_pass(run.prefs, run.out);
    return end_export(&run);
}
