// Quillet's run: the forwards list from the tosser's configuration.
//
// One pass, top to bottom: each AREA line, with the GROUP and DESCRIPTION
// lines after it, becomes one line of the tag and its descriptions. The
// configuration is read once, so it may be a pipe.
#include "quillet.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "command_line.h"
#include "exporter.h"
#include "forwards_forms.h"
#include "output_block.h"
#include "reader_option.h"
#include "text.h"
#include "tokens.h"
#include "warnings.h"

constexpr std::size_t OUT_LINE_SIZE = FORWARDS_LINE_SIZE;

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
static constexpr Keywords AREA_KEYWORDS = make_keywords_naming_slips(AREA_WORDS, TOOLS_KEYWORDS);
// The keywords whose lines the run uses without descriptions.
static constexpr const char* NODESC_WORDS[] = { "AREA", "GROUP", NULL };
static constexpr Keywords NODESC_KEYWORDS = make_keywords(NODESC_WORDS);

static char prefs_line[PREFS_LINE_SIZE];
static char token[FIELD_LIMIT];
static char area_tag[FIELD_LIMIT];
static std::size_t area_tag_length;
static std::uint32_t area_line;  // the AREA line's number
// The pending line of the current area: its tag and descriptions. Empty while
// no area is pending (before the first AREA line, after one without a tag).
static char out_line[OUT_LINE_SIZE];
static std::size_t out_length;
// Whether the pass has met an AREA line yet, the current area's group
// letter, and, for the warnings on the whole file, the areas whose tag is
// neither a template's nor BAD and, of those, the areas the GROUP option
// lets through.
static AreaPass pass;
// The form of one reader named by --for; forwards.form is NULL for the
// default form, which never calls into it.
static ForwardsWriter forwards;

// Whether the run writes the pending area: its tag is no template's and not
// BAD, and GROUP selects it. Counts it for the warnings on the whole file.
static bool area_written()
{
    if (is_template_tag(area_tag) || text_equal_nocase(area_tag, "BAD"))
        return false;
    ++pass.areas_past_tag_filters;
    if (!group_selected(pass.group, arg_text(arg_template[ENTRY_GROUP])))
        return false;
    ++pass.areas_selected;
    return true;
}

// Ends the pending area: when the run writes it, its line goes out (a
// form's end of the area for a reader's form, which says itself what its
// reader cannot take, an echo tagged AREA included).
static void emit_area_line(ExportRun* run)
{
    const bool written = area_written();
    if (forwards.form != NULL) {
        forwards_end_area(&forwards, run, written);
        return;
    }
    if (!written)
        return;
    // A line that the look before writing would take for a configuration's
    // AREA line (an echo tagged AREA with a description) goes out as the
    // tag alone, which the uplink can still be asked for, or, where that
    // reads as one too, not at all.
    if (reads_as_area_line(out_line)) {
        char text[FIELD_LIMIT + 128];
        if (out_length != area_tag_length && !reads_as_area_line(area_tag)) {
            std::snprintf(text, sizeof text,
                          "area %s written as its tag alone, without its descriptions: the line would read as a "
                          "configuration's AREA line",
                          area_tag);
            warn_line(run, area_line, text);
            write_area_line(run, area_tag, area_tag_length);
        } else {
            std::snprintf(text, sizeof text, "area %s left out: its tag reads as a configuration's AREA line",
                          area_tag);
            warn_line(run, area_line, text);
        }
        return;
    }
    write_area_line(run, out_line, out_length);
}

// The AREA line's one warning, the first that applies.
static void warn_area_line(ExportRun* run, std::uint8_t notes)
{
    if (warn_overlong_line(run))
        return;
    if (area_tag_length == 0) {
        warn_current(run, "AREA line without a tag: nothing is written for this area");
        return;
    }
    warn_field_notes(run, notes);
}

static void start_area(ExportRun* run, std::int32_t* pos)
{
    if (out_line[0] != '\0')
        emit_area_line(run);
    area_pass_open_area(&pass);
    TokenTaken taken = { 0, 0 };
    area_line = current_line(run);
    next_token_noted(area_tag, prefs_line, FIELD_LIMIT, pos, &taken);
    out_length = taken.length;
    area_tag_length = taken.length;
    warn_area_line(run, taken.notes);
    // A tag of at most 99 bytes always fits.
    std::memcpy(out_line, area_tag, out_length + 1);
    if (forwards.form != NULL && out_length != 0)
        forwards_start_area(&forwards, run, area_tag, out_length);
}

static void add_description(ExportRun* run, std::int32_t* pos)
{
    // Without descriptions their lines are not looked at at all.
    if (arg_template[ENTRY_NODESC].value != 0)
        return;
    const bool warned = warn_overlong_line(run) || warn_before_area(run, pass.seen_area, "DESCRIPTION");
    if (out_line[0] == '\0')
        return;
    TokenTaken taken = { 0, 0 };
    next_token_noted(token, prefs_line, FIELD_LIMIT, pos, &taken);
    // A description that does not fit whole is left out whole.
    const bool left_out =
        taken.length != 0 && !append_field(out_line, &out_length, OUT_LINE_SIZE, token, taken.length);
    // A form writes what the default form writes, less what its reader
    // cannot take.
    if (forwards.form != NULL && !left_out)
        forwards_add_description(&forwards, run, token, taken.length);
    if (warned || warn_field_notes(run, taken.notes))
        return;
    if (line_has_token(prefs_line, *pos)) {
        warn_current(run, "DESCRIPTION line has more than one field: only the first is read (quote a "
                          "description that has blanks)");
        return;
    }
    if (left_out)
        warn_current(run, "description left out: the area's line would pass 999 bytes");
}

static void read_areas(ExportRun* run)
{
    warn_byte_order_mark(run, arg_template[ENTRY_NODESC].value != 0 ? &NODESC_KEYWORDS : &AREA_KEYWORDS,
                         prefs_line);
    std::int32_t pos;
    int keyword;
    while ((keyword = read_keyword_line_naming_slips(run, prefs_line, &AREA_KEYWORDS, &pos)) != END_OF_LINES) {
        // read_keyword_line_naming_slips gives the index of one of AREA_WORDS.
        switch (static_cast<AreaKeyword>(keyword)) {
        case KEYWORD_AREA:
            start_area(run, &pos);
            break;
        case KEYWORD_GROUP:
            set_area_group(run, &pass, prefs_line, &pos);
            break;
        case KEYWORD_DESCRIPTION:
            add_description(run, &pos);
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
    area_tag_length = 0;
    area_line = 0;
    out_line[0] = '\0';
    out_length = 0;
    area_pass_start(&pass);
}

static const ExportTool QUILLET = {
    "Quillet",
    "quillet",
    "Usage: quillet <velmar.prefs> <forwards> [GROUP <letters>] [NODESC]\n"
    "       quillet <velmar.prefs> <forwards> [GROUP <letters>] [NODESC] --for <name>\n",
    "  NODESC           leave the descriptions out: every line is the tag alone\n",
    "No output forwards file specified\n",
    "GROUP, NODESC and --for",
    0,
    QUILLET_READERS,
    "the list",
};

int run_quillet(int argc, const char* const* argv)
{
    reset_state();
    ExportRun run;
    int reader;
    int status = start_export(&run, &QUILLET, arg_template, argc, argv, &reader);
    if (status != EXPORT_READY)
        return status;
    forwards_start_run(&forwards, reader);
    status = open_export_output(&run);
    if (status != EXPORT_READY)
        return status;
    read_areas(&run);
    warn_whole_file(&run, &pass, arg_text(arg_template[ENTRY_GROUP]));
    return end_export(&run);
}
