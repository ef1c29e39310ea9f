// Tolvane's run: the areas.bbs file from the tosser's configuration.
//
// Pass 1 reads the whole configuration for the sysop's name, which the
// origin line at the top needs although SYSOP may stand anywhere, before the
// output is opened; the file is then rewound, the output opened, and pass 2
// turns each AREA line, with the EXPORT and GROUP lines after it, into one
// output line.
#include "tolvane.h"

#include <cstdint>
#include <cstring>
#include <ctime>

#include "command_line.h"
#include "exit_status.h"
#include "exporter.h"
#include "reader_forms.h"
#include "text.h"
#include "tokens.h"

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
static char area_tag[FIELD_LIMIT];
static char area_type[FIELD_LIMIT];
static char area_path[FIELD_LIMIT];
static char area_group;
// The pending line of the current area; empty while no area is pending
// (before the first AREA line, and after an AREA line without a tag).
static char out_line[OUT_LINE_SIZE];
static std::size_t out_length;
// Whether the pass has met an AREA line yet, and the areas that passed the
// template filter and the group filter, for the warnings on the whole file.
static bool seen_area;
static std::uint32_t areas_past_tags;
static std::uint32_t areas_selected;
// The form of one reader named by --for; form.form is NULL for the default
// form, which never calls into it.
static FormWriter form;

static void emit_area_line(ExportRun* run)
{
    const bool past_tags = !is_template_tag(area_tag);
    const bool selected = past_tags && group_selected(area_group, arg_text(arg_template[ENTRY_GROUP]));
    areas_past_tags += past_tags;
    areas_selected += selected;
    if (form.form != NULL)
        form_end_area(&form, run, selected);
    else if (selected)
        write_area_line(run, out_line, out_length);
}

// The base of an area line: three fields of at most 99 bytes, and the "./"
// before them, always fit.
static_assert(OUT_LINE_SIZE > 3 * FIELD_LIMIT + 2, "an area's base fits its line");

static void append_text(const char* text)
{
    std::size_t length = std::strlen(text);
    std::memcpy(out_line + out_length, text, length + 1);
    out_length += length;
}

static void start_area(ExportRun* run, std::int32_t* pos)
{
    if (out_line[0] != '\0')
        emit_area_line(run);
    seen_area = true;
    area_group = 0;
    // One record gathers the notes of the four fields.
    TokenTaken taken = { 0, 0 };
    next_token_noted(area_tag, prefs_line, FIELD_LIMIT, pos, &taken);
    const std::size_t tag_length = taken.length;
    next_token_noted(token, prefs_line, FIELD_LIMIT, pos, &taken);
    next_token_noted(area_type, prefs_line, FIELD_LIMIT, pos, &taken);
    const std::size_t type_length = taken.length;
    next_token_noted(area_path, prefs_line, FIELD_LIMIT, pos, &taken);
    const std::size_t path_length = taken.length;
    const std::uint8_t notes = taken.notes;
    // The line's one warning, the first that applies.
    if (warn_overlong_line(run))
        ;
    else if (tag_length == 0)
        warn_current(run, "AREA line without a tag: nothing is written for this area");
    else if (warn_field_notes(run, notes))
        ;
    else if (type_length != 0 && path_length == 0)  // neither is a pass-through area
        warn_current(run, "AREA line without a message-base path");

    out_line[0] = '\0';
    out_length = 0;
    if (tag_length == 0)
        return;
    if (text_equal_nocase(area_type, "JAM")) {
        append_text("!");
    } else if (!text_equal_nocase(area_type, "MSG")) {
        append_text(area_type);
        append_text(":");
    }
    append_text(area_path);
    append_field(out_line, &out_length, OUT_LINE_SIZE, area_tag, tag_length);
    // A line that the look before writing would take for a configuration's
    // AREA line (a path "Area", "AREA X", "  AREA") gets "./" before it: the
    // same folder to every reader, and an output the next run writes over.
    if (reads_as_area_line(out_line)) {
        std::memmove(out_line + 2, out_line, out_length + 1);
        out_line[0] = '.';
        out_line[1] = '/';
        out_length += 2;
    }
    if (form.form != NULL)
        form_start_area(&form, run, !is_template_tag(area_tag), area_tag, tag_length, token, area_type, type_length,
                        area_path);
}

// Each entry follows a blank, its leading '!' or '%' dropped; an entry that
// does not fit whole is left out whole.
static void add_exports(ExportRun* run, std::int32_t* pos)
{
    const bool warned = warn_overlong_line(run) || warn_before_area(run, seen_area, "EXPORT");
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
        if (form.form != NULL) {
            if (form.form->nodes)
                form_add_entry(&form, run, token);
            continue;
        }
        const char* entry = token;
        std::size_t length = taken.length;
        if (entry[0] == '!' || entry[0] == '%') {
            ++entry;
            --length;
        }
        if (!append_field(out_line, &out_length, OUT_LINE_SIZE, entry, length))
            left_out = true;
    }
    if (warned || warn_field_notes(run, taken.notes))
        ;
    else if (semicolon)
        warn_current(run, "';' does not start a comment here: what follows it is read as export entries");
    else if (left_out)
        warn_current(run, "export entries left out: the area's line would pass 3999 bytes");
}

static void set_area_group(ExportRun* run, std::int32_t* pos)
{
    if (!warn_overlong_line(run))
        warn_before_area(run, seen_area, "GROUP");
    set_group(prefs_line, pos, &area_group);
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
        switch (keyword) {
        case KEYWORD_AREA:
            start_area(run, &pos);
            break;
        case KEYWORD_EXPORT:
            add_exports(run, &pos);
            break;
        case KEYWORD_GROUP:
            set_area_group(run, &pos);
            break;
        default:
            break;
        }
    }
    if (out_line[0] != '\0')
        emit_area_line(run);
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
    area_tag[0] = '\0';
    area_group = 0;
    out_line[0] = '\0';
    out_length = 0;
    seen_area = false;
    areas_past_tags = 0;
    areas_selected = 0;
}

static const ExportTool TOLVANE = {
    "Tolvane",
    "tolvane",
    "Usage: tolvane <velmar.prefs> <areas.bbs> [GROUP <letters>]\n"
    "       tolvane <velmar.prefs> <areas.bbs> [GROUP <letters>] --for <name>\n",
    "\n"
    "  GROUP <letters>  write only the areas whose group letter is one of these\n"
    "  --for <name>     write the form of areas.bbs that one reader reads right,\n"
    "                   in place of the default form (also --for=<name>):\n",
    "No areas.bbs file specified\n",
    "GROUP and --for",
    1,
    TOLVANE_READERS,
};

int run_tolvane(int argc, const char* const* argv)
{
    reset_state();
    static ReaderArgs args;
    if (!take_reader_option(&TOLVANE, argc, argv, &args))
        return EXIT_STATUS_FAILURE;
    form_start_run(&form, args.reader);
    ExportRun run;
    int status = begin_export(&run, &TOLVANE, arg_template, args.argc, args.argv);
    if (status != EXPORT_READY)
        return status;

    // The first pass comes before the output is opened: a configuration
    // that fails in it, or changes, costs no file.
    std::strcpy(sysop_name, "Sysop");
    read_sysop_pass(&run);
    status = check_pass(&run);
    if (status != EXPORT_READY)
        return status;
    // A form with GROUP learns which areas are written in a pass of its own.
    const char* groups = arg_text(arg_template[ENTRY_GROUP]);
    if (form.form != NULL && groups != NULL) {
        if (!form_learn_selection(&form, &run, groups))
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
    if (form.form == NULL || form.form->header)
        write_header(&run, std::ctime(&now));
    if (form.form == NULL || form.form->origin) {
        write_output_text(&run, "Default origin ! ");
        write_output_text(&run, sysop_name);
        write_output_text(&run, "\n");
    }
    read_area_pass(&run);
    warn_whole_file(&run, seen_area, arg_text(arg_template[ENTRY_GROUP]), areas_past_tags, areas_selected);
    return end_export(&run);
}
