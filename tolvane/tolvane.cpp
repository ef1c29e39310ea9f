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
// The form of one reader named by --for; form.form is NULL for the default
// form, which never calls into it.
static FormWriter form;

static void emit_area_line(ExportRun* run)
{
    if (form.form != NULL) {
        form_end_area(&form, run,
                      !is_template_tag(area_tag) && group_selected(area_group, arg_text(arg_template[ENTRY_GROUP])));
        return;
    }
    if (is_template_tag(area_tag))
        return;
    if (!group_selected(area_group, arg_text(arg_template[ENTRY_GROUP])))
        return;
    write_area_line(run, out_line, out_length);
}

// The base of an area line: three fields of at most 99 bytes always fit.
static_assert(OUT_LINE_SIZE > 3 * FIELD_LIMIT, "an area's base fits its line");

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
    append_field(out_line, &out_length, OUT_LINE_SIZE, area_tag, tag_length);
    if (form.form != NULL)
        form_start_area(&form, run, !is_template_tag(area_tag), area_tag, tag_length, token, area_type, type_length,
                        area_path);
}

// Each entry follows a blank, its leading '!' or '%' dropped; an entry that
// does not fit whole is left out whole.
static void add_exports(const ExportRun* run, std::int32_t* pos)
{
    if (out_line[0] == '\0')
        return;
    std::size_t length;
    if (form.form != NULL) {
        // A form without node entries has no use for them.
        while (form.form->nodes && next_token_sized(token, prefs_line, FIELD_LIMIT, pos, &length))
            form_add_entry(&form, run, token);
        return;
    }
    while (next_token_sized(token, prefs_line, FIELD_LIMIT, pos, &length)) {
        const char* entry = token;
        if (entry[0] == '!' || entry[0] == '%') {
            ++entry;
            --length;
        }
        append_field(out_line, &out_length, OUT_LINE_SIZE, entry, length);
    }
}

static void read_sysop_pass(LineReader* lines)
{
    std::int32_t pos;
    while (read_keyword_line(lines, prefs_line, &SYSOP_KEYWORDS, &pos) != END_OF_LINES)
        next_token(sysop_name, prefs_line, FIELD_LIMIT, &pos);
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
            set_group(prefs_line, &pos, &area_group);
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
}

static const ExportTool TOLVANE = {
    "Tolvane",
    "tolvane",
    "Usage: tolvane <velmar.prefs> <areas.bbs> [GROUP <letters>]\n",
    "No areas.bbs file specified\n",
    1,
};

int run_tolvane(int argc, const char* const* argv)
{
    reset_state();
    static ReaderArgs args;
    if (!take_reader_option(argc, argv, &args))
        return EXIT_STATUS_FAILURE;
    form_start_run(&form, args.form);
    ExportRun run;
    int status = begin_export(&run, &TOLVANE, arg_template, args.argc, args.argv);
    if (status != EXPORT_READY)
        return status;

    // The first pass comes before the output is opened: a configuration
    // that fails in it, or changes, costs no file.
    std::strcpy(sysop_name, "Sysop");
    read_sysop_pass(&run.lines);
    status = check_pass(&run);
    if (status != EXPORT_READY)
        return status;
    // A form with GROUP learns which areas are written in a pass of its own.
    const char* groups = arg_text(arg_template[ENTRY_GROUP]);
    if (args.form != NULL && groups != NULL) {
        if (!form_learn_selection(&form, &run, groups))
            return fail_export(&run, "Failed to rewind", run.prefs_path);
        status = check_pass(&run);
        if (status != EXPORT_READY)
            return status;
    }
    // The start made sure the configuration rewinds; a file that stops
    // doing so halfway still ends the run.
    if (!rewind_export(&run))
        return fail_export(&run, "Failed to rewind", run.prefs_path);
    status = open_export_output(&run);
    if (status != EXPORT_READY)
        return status;

    std::time_t now = std::time(NULL);
    if (args.form == NULL || args.form->header)
        write_header(&run, std::ctime(&now));
    if (args.form == NULL || args.form->origin) {
        write_output_text(&run, "Default origin ! ");
        write_output_text(&run, sysop_name);
        write_output_text(&run, "\n");
    }
    read_area_pass(&run);
    return end_export(&run);
}
