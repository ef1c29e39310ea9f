// Tolvane's run: the areas.bbs file from the tosser's configuration.
//
// The first pass reads the whole configuration for the sysop's name, which
// the origin line at the top needs although SYSOP may stand anywhere,
// before the output is opened. With --for and GROUP, a second pass, the form
// writer's, learns which areas the run writes, so that what the form leaves
// out is said only for those. The file is then rewound, the output opened,
// and the last pass turns each AREA line, with the EXPORT and GROUP lines
// after it, into one output line: the default form's, built here, or the
// named reader's form (form_writer.h).
#include "tolvane.h"

#include <cstdint>
#include <cstring>
#include <ctime>

#include "area_line.h"
#include "command_line.h"
#include "exporter.h"
#include "form_writer.h"
#include "output_block.h"
#include "tokens.h"
#include "warnings.h"

// The room of a line of the default form, its terminator included: 3999
// bytes, as the default form has always written, past which an export entry
// is left out. A reader's form has a room of its own (READER_FORM_LINE_SIZE),
// as long as the longest line a reader of node entries reads.
constexpr std::size_t DEFAULT_FORM_LINE_SIZE = 4000;

enum TemplateEntry { ENTRY_PREFS, ENTRY_AREAS, ENTRY_GROUP };

static ArgEntry arg_template[] = {
    { ARG_STRING, NULL, 0 },
    { ARG_STRING, NULL, 0 },
    { ARG_STRING, "GROUP", 0 },
    { ARG_END, NULL, 0 },
};

// The keywords each pass acts on; every other line is passed over.
static constexpr const char* SYSOP_WORDS[] = { "SYSOP", NULL };
static constexpr Keywords SYSOP_KEYWORDS = make_keywords_naming_slips(SYSOP_WORDS, TOOLS_KEYWORDS);
enum AreaKeyword { KEYWORD_AREA, KEYWORD_EXPORT, KEYWORD_GROUP };
static constexpr const char* AREA_WORDS[] = { "AREA", "EXPORT", "GROUP", NULL };
static constexpr Keywords AREA_KEYWORDS = make_keywords(AREA_WORDS);
// Every keyword the run uses, in either pass.
static constexpr const char* USED_WORDS[] = { "SYSOP", "AREA", "EXPORT", "GROUP", NULL };
static constexpr Keywords USED_KEYWORDS = make_keywords(USED_WORDS);

static char prefs_line[PREFS_LINE_SIZE];
static char token[FIELD_LIMIT];
static char sysop_name[FIELD_LIMIT];
// The fields of the current area's AREA line.
static AreaFields area;
// The pending line of the current area; empty while no area is pending
// (before the first AREA line, and after an AREA line without a tag).
static char out_line[DEFAULT_FORM_LINE_SIZE];
static std::size_t out_length;
// Whether the pass has met an AREA line yet, the current area's group
// letter, and, for the warnings on the whole file, the areas whose tag is no
// template's and, of those, the areas the GROUP option lets through: the
// areas written.
static AreaPass pass;
// The form of the reader named by --for; NULL for the default form, and
// then the run never calls into the form writer.
static const ReaderForm* form;

// Ends the pending area: counts it for the warnings on the whole file and,
// when the run's filters let it through, writes its line (the form writer
// decides for a reader's form).
static void end_area(ExportRun* run)
{
    const AreaFilter filter = area_filter(area.tag, pass.group, arg_text(arg_template[ENTRY_GROUP]));
    pass.areas_past_tag_filters += filter != AREA_TEMPLATE;
    pass.areas_selected += filter == AREA_WRITTEN;
    if (form != NULL)
        form_end_area(run, filter == AREA_WRITTEN);
    else if (filter == AREA_WRITTEN)
        write_area_line(run, out_line, out_length);
}

// The base of an area line: three fields of at most 99 bytes, and the "./"
// before them, always fit.
static_assert(DEFAULT_FORM_LINE_SIZE > 3 * FIELD_LIMIT + 2, "an area's base fits its line");

static void append_text(const char* text)
{
    std::size_t length = std::strlen(text);
    std::memcpy(out_line + out_length, text, length + 1);
    out_length += length;
}

// The AREA line's one warning, the first that applies.
static void warn_area_line(ExportRun* run, std::uint8_t notes)
{
    if (warn_overlong_line(run))
        return;
    if (area.tag_length == 0) {
        warn_current(run, "AREA line without a tag: nothing is written for this area");
        return;
    }
    if (warn_field_notes(run, notes))
        return;
    if (area.type_length != 0 && area.path_length == 0)  // neither is a pass-through area
        warn_current(run, "AREA line without a message-base path");
}

static void start_area(ExportRun* run, std::int32_t* pos)
{
    if (out_line[0] != '\0')
        end_area(run);
    area_pass_open_area(&pass);
    // One record gathers the notes of the four fields.
    TokenTaken taken = { 0, 0 };
    next_token_noted(area.tag, prefs_line, FIELD_LIMIT, pos, &taken);
    area.tag_length = taken.length;
    next_token_noted(area.address, prefs_line, FIELD_LIMIT, pos, &taken);
    next_token_noted(area.type, prefs_line, FIELD_LIMIT, pos, &taken);
    area.type_length = taken.length;
    next_token_noted(area.path, prefs_line, FIELD_LIMIT, pos, &taken);
    area.path_length = taken.length;
    warn_area_line(run, taken.notes);

    out_line[0] = '\0';
    out_length = 0;
    if (area.tag_length == 0)
        return;
    // The default form's base: "!" before a JAM path, none before a MSG
    // one, the type and ':' before any other.
    const BaseKind kind = base_kind(area);
    if (kind == BASE_JAM) {
        append_text("!");
    } else if (kind != BASE_MSG) {
        append_text(area.type);
        append_text(":");
    }
    append_text(area.path);
    append_field(out_line, &out_length, DEFAULT_FORM_LINE_SIZE, area.tag, area.tag_length);
    // A line that the look before writing would take for a configuration's
    // AREA line (a path "Area", "AREA X", "  AREA") gets "./" before it: the
    // same folder to every reader, and an output the next run writes over.
    if (reads_as_area_line(out_line)) {
        std::memmove(out_line + 2, out_line, out_length + 1);
        out_line[0] = '.';
        out_line[1] = '/';
        out_length += 2;
    }
    if (form != NULL)
        form_start_area(run, area);
}

// Each entry follows a blank, its leading '!' or '%' dropped; an entry that
// does not fit whole is left out whole.
static void add_exports(ExportRun* run, std::int32_t* pos)
{
    const bool warned = warn_overlong_line(run) || warn_before_area(run, pass.seen_area, "EXPORT");
    // The entries of an area without a tag are never read.
    if (out_line[0] == '\0')
        return;
    TokenTaken taken = { 0, 0 };
    bool semicolon = false;
    bool left_out = false;
    while (next_token_noted(token, prefs_line, FIELD_LIMIT, pos, &taken)) {
        if (token[0] == ';')
            semicolon = true;
        // A form writes the entries its reader reads, in its own way, and
        // says itself what it leaves out.
        if (form != NULL) {
            if (form->nodes)
                form_add_entry(run, token, taken.length);
            continue;
        }
        std::size_t length = taken.length;
        const char* node = entry_node(token, &length);
        if (!append_field(out_line, &out_length, DEFAULT_FORM_LINE_SIZE, node, length))
            left_out = true;
    }
    if (warned || warn_field_notes(run, taken.notes))
        return;
    if (semicolon)
        warn_current(run, "';' does not start a comment here: what follows it is read as export entries");
    else if (left_out)
        warn_current(run, "export entries left out: the area's line would pass 3999 bytes");
}

static void read_sysop_pass(ExportRun* run)
{
    warn_byte_order_mark(run, &USED_KEYWORDS, prefs_line);
    std::int32_t pos;
    while (read_keyword_line_naming_slips(run, prefs_line, &SYSOP_KEYWORDS, &pos) != END_OF_LINES) {
        TokenTaken taken = { 0, 0 };
        next_token_noted(sysop_name, prefs_line, FIELD_LIMIT, &pos, &taken);
        if (warn_overlong_line(run) || warn_field_notes(run, taken.notes))
            continue;
        if (line_has_token(prefs_line, pos))
            warn_current(run, "SYSOP line has more than one field: only the first is read (quote a name that "
                              "has blanks)");
    }
}

static void read_area_pass(ExportRun* run)
{
    std::int32_t pos;
    int keyword;
    while ((keyword = read_keyword_line(&run->lines, prefs_line, &AREA_KEYWORDS, &pos)) != END_OF_LINES) {
        // read_keyword_line gives the index of one of AREA_WORDS.
        switch (static_cast<AreaKeyword>(keyword)) {
        case KEYWORD_AREA:
            start_area(run, &pos);
            break;
        case KEYWORD_EXPORT:
            add_exports(run, &pos);
            break;
        case KEYWORD_GROUP:
            set_area_group(run, &pass, prefs_line, &pos);
            break;
        }
    }
    if (out_line[0] != '\0')
        end_area(run);
}

void write_header(ExportRun* run, const char* stamp)
{
    // The runtime's text ends in its own LF, which makes the empty third
    // line; without a text the time line stays, empty, and so does that line.
    if (stamp == NULL)
        stamp = "\n";
    write_output_text(run, "; Generated by Tolvane " TOOLS_VERSION "\n; ");
    write_output_text(run, stamp);
    write_output_text(run, "\n");
}

// Every run starts from the state a fresh process has.
static void reset_state()
{
    area.tag[0] = '\0';
    out_line[0] = '\0';
    out_length = 0;
    area_pass_start(&pass);
}

static const ExportTool TOLVANE = {
    "Tolvane",
    "tolvane",
    "Usage: tolvane <velmar.prefs> <areas.bbs> [GROUP <letters>]\n"
    "       tolvane <velmar.prefs> <areas.bbs> [GROUP <letters>] --for <name>\n",
    "",
    "No areas.bbs file specified\n",
    "GROUP and --for",
    1,
    TOLVANE_READERS,
    "areas.bbs",
};

int run_tolvane(int argc, const char* const* argv)
{
    reset_state();
    ExportRun run;
    int reader;
    int status = start_export(&run, &TOLVANE, arg_template, argc, argv, &reader);
    if (status != EXPORT_READY)
        return status;
    form = form_start_run(reader);

    // The first pass comes before the output is opened: a configuration
    // that fails in it, or changes, costs no file.
    std::strcpy(sysop_name, "Sysop");
    read_sysop_pass(&run);
    status = check_pass(&run);
    if (status != EXPORT_READY)
        return status;
    // A form with GROUP learns which areas are written in a pass of its own.
    const char* groups = arg_text(arg_template[ENTRY_GROUP]);
    if (form != NULL && groups != NULL) {
        if (!form_learn_selection(&run, groups))
            return fail_export(&run, "Failed to rewind", run.prefs_path, REWIND_REASON);
        status = check_pass(&run);
        if (status != EXPORT_READY)
            return status;
    }
    // The start made sure the configuration rewinds; a file that stops
    // doing so halfway still ends the run.
    if (!rewind_export(&run))
        return fail_export(&run, "Failed to rewind", run.prefs_path, REWIND_REASON);
    status = open_export_output(&run);
    if (status != EXPORT_READY)
        return status;

    std::time_t now = std::time(NULL);
    if (form == NULL || form->header)
        write_header(&run, std::ctime(&now));
    if (form == NULL || form->origin) {
        write_output_text(&run, "Default origin ! ");
        write_output_text(&run, sysop_name);
        write_output_text(&run, "\n");
    }
    read_area_pass(&run);
    warn_whole_file(&run, &pass, arg_text(arg_template[ENTRY_GROUP]));
    return end_export(&run);
}
