// Quillet's run: the forwards list from the tosser's configuration.
//
// One pass, top to bottom: each AREA line, with the GROUP and DESCRIPTION
// lines after it, becomes one line of the tag and its descriptions. The
// configuration is read once, so it may be a pipe.
#include "quillet.h"

#include <cstdint>
#include <cstring>

#include "command_line.h"
#include "exporter.h"
#include "streams.h"
#include "text.h"
#include "tokens.h"

constexpr std::int32_t PREFS_LINE_SIZE = 4000;
constexpr std::uint32_t KEYWORD_LIMIT = 30;
constexpr std::uint32_t FIELD_LIMIT = 100;
constexpr std::size_t OUT_LINE_SIZE = 1000;

enum TemplateEntry { ENTRY_PREFS, ENTRY_FORWARDS, ENTRY_GROUP, ENTRY_NODESC };

static ArgEntry arg_template[] = {
    { ARG_STRING, NULL, 0 },
    { ARG_STRING, NULL, 0 },
    { ARG_STRING, "GROUP", 0 },
    { ARG_SWITCH, "NODESC", 0 },
    { ARG_END, NULL, 0 },
};

// The keywords the pass acts on; every other line is passed over.
enum AreaKeyword { KEYWORD_AREA, KEYWORD_GROUP, KEYWORD_DESCRIPTION };
static constexpr const char* AREA_WORDS[] = { "AREA", "GROUP", "DESCRIPTION", NULL };
static constexpr Keywords AREA_KEYWORDS = make_keywords(AREA_WORDS);

static char prefs_line[PREFS_LINE_SIZE];
static char token[FIELD_LIMIT];
static char area_tag[FIELD_LIMIT];
static char area_group;
// The pending line of the current area: its tag and descriptions. Empty while
// no area is pending (before the first AREA line, after one without a tag).
static char out_line[OUT_LINE_SIZE];
static std::size_t out_length;

static void emit_area_line(FileHandle out)
{
    if (is_template_tag(area_tag))
        return;
    if (text_equal_nocase(area_tag, "BAD"))
        return;
    if (!group_selected(area_group, arg_text(arg_template[ENTRY_GROUP])))
        return;
    write_area_line(out, out_line, out_length);
}

static void start_area(FileHandle out, std::int32_t* pos)
{
    if (out_line[0] != '\0')
        emit_area_line(out);
    area_group = 0;
    next_token(area_tag, prefs_line, FIELD_LIMIT, pos);
    // A tag of at most 99 bytes always fits.
    out_length = std::strlen(area_tag);
    std::memcpy(out_line, area_tag, out_length + 1);
}

static void add_description(std::int32_t* pos)
{
    if (out_line[0] == '\0' || arg_template[ENTRY_NODESC].value != 0)
        return;
    std::size_t length;
    next_token_sized(token, prefs_line, FIELD_LIMIT, pos, &length);
    // A description that does not fit whole is left out whole.
    if (length != 0)
        append_field_sized(out_line, &out_length, OUT_LINE_SIZE, token, length);
}

static void set_group(std::int32_t* pos)
{
    if (next_token(token, prefs_line, FIELD_LIMIT, pos))
        area_group = token[0];
}

static void read_areas(FileHandle prefs, FileHandle out)
{
    std::int32_t pos;
    int keyword;
    while ((keyword = read_keyword_line(prefs, prefs_line, PREFS_LINE_SIZE, &AREA_KEYWORDS, KEYWORD_LIMIT, &pos))
           != END_OF_LINES) {
        switch (keyword) {
        case KEYWORD_AREA:
            start_area(out, &pos);
            break;
        case KEYWORD_GROUP:
            set_group(&pos);
            break;
        case KEYWORD_DESCRIPTION:
            add_description(&pos);
            break;
        default:
            break;
        }
    }
    if (out_line[0] != '\0')
        emit_area_line(out);
}

// Every run starts from the state a fresh process has.
static void reset_state()
{
    area_tag[0] = '\0';
    area_group = 0;
    out_line[0] = '\0';
    out_length = 0;
}

static const ExportTool QUILLET = {
    "Quillet",
    "Usage: quillet <velmar.prefs> <forwards> [GROUP <letters>] [NODESC]\n",
    "No output forwards file specified\n",
    0,
};

int run_quillet(int argc, const char* const* argv)
{
    reset_state();
    ExportRun run;
    int status;
    if (!begin_export(&run, &QUILLET, arg_template, argc, argv, &status))
        return status;
    read_areas(run.prefs, run.out);
    return end_export(&run);
}
