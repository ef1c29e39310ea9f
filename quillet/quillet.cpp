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

static void emit_area_line(ExportRun* run)
{
    if (is_template_tag(area_tag))
        return;
    if (text_equal_nocase(area_tag, "BAD"))
        return;
    if (!group_selected(area_group, arg_text(arg_template[ENTRY_GROUP])))
        return;
    write_area_line(run, out_line, out_length);
}

static void start_area(ExportRun* run, std::int32_t* pos)
{
    if (out_line[0] != '\0')
        emit_area_line(run);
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
        append_field(out_line, &out_length, OUT_LINE_SIZE, token, length);
}

static void read_areas(ExportRun* run)
{
    std::int32_t pos;
    int keyword;
    while ((keyword = read_keyword_line(&run->lines, prefs_line, &AREA_KEYWORDS, &pos)) != END_OF_LINES) {
        switch (keyword) {
        case KEYWORD_AREA:
            start_area(run, &pos);
            break;
        case KEYWORD_GROUP:
            set_group(prefs_line, &pos, &area_group);
            break;
        case KEYWORD_DESCRIPTION:
            add_description(&pos);
            break;
        default:
            break;
        }
    }
    if (out_line[0] != '\0')
        emit_area_line(run);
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
    "quillet",
    "Usage: quillet <velmar.prefs> <forwards> [GROUP <letters>] [NODESC]\n",
    "No output forwards file specified\n",
    0,
};

int run_quillet(int argc, const char* const* argv)
{
    reset_state();
    ExportRun run;
    int status = begin_export(&run, &QUILLET, arg_template, argc, argv);
    if (status != EXPORT_READY)
        return status;
    status = open_export_output(&run);
    if (status != EXPORT_READY)
        return status;
    read_areas(&run);
    return end_export(&run);
}
