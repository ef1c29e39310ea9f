// The writer of a reader's form of areas.bbs: each area's line built in the
// writer's buffer from the AREA line's fields and the EXPORT lines after it,
// as the reader's row of READER_FORMS says, and written, or left out with a
// warning, when the area ends; and, ahead of the run's pass with the GROUP
// option, the pass that learns which areas the run writes.
#include "form_writer.h"

#include <cstdio>
#include <cstring>

#include "node_address.h"
#include "output_block.h"
#include "tag_set.h"
#include "text.h"
#include "warnings.h"

// The areas whose selection by the GROUP option the writer learns before
// the areas are written; past them every area counts as selected.
constexpr std::uint32_t LEARNED_AREAS_MAX = 1u << 18;

// Room for one warning's text: the names, an entry and a tag of at most 99
// bytes each, and the reason.
constexpr std::size_t WARNING_TEXT_SIZE = 384;

// The writer of the run's form: the pending area's line and what it knows
// of the area.
struct FormWriter {
    const ReaderForm* form;
    const char* name;         // the reader's, as its warnings give it
    bool pending;             // an area line is being built
    bool dropped;             // the pending area is left out
    bool run_writes;          // the run's filters let the pending area through, as far as they are
                              // known yet, so what the form leaves out of it is said
    std::uint32_t area_line;  // the configuration line of the pending area's AREA line
    char tag[FIELD_LIMIT];
    bool has_base;            // `base` holds the address a shortened entry is completed from
    NodeAddress base;
    NodeAddress last;         // the last entry written on the line, when `entries` is not 0
    std::uint32_t entries;    // node entries written on the line
    bool origin_open;         // the reader may still take an area line for the origin
    std::uint32_t areas;      // AREA lines with a tag so far
    std::uint32_t learned;    // areas whose selection is in `selected`; 0 when it was not learned
    std::uint8_t selected[LEARNED_AREAS_MAX / 8];
    TagSet written;           // the tags written, for a form whose reader keeps them unique
    std::size_t length;
    char line[READER_FORM_LINE_SIZE];
};

static FormWriter run_writer;

// The bytes every reader takes for the end of a field, and a row's own.
static bool breaks_field(unsigned char c, const char* splits)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' ||
           (c != '\0' && std::strchr(splits, c) != NULL);
}

static bool has_break(const char* text, const char* splits)
{
    for (const char* p = text; *p != '\0'; ++p) {
        if (breaks_field(static_cast<unsigned char>(*p), splits))
            return true;
    }
    return false;
}

static bool opens_with(const char* text, const char* set)
{
    return text[0] != '\0' && std::strchr(set, text[0]) != NULL;
}

static bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

static bool is_ascii_alnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Why the reader passes over an area of `tag` for its internal code or its
// short name (CodeRule), or NULL when it makes both.
static const char* code_fault(const CodeRule* rule, const char* tag, std::size_t tag_length)
{
    std::size_t kept = 0;
    bool letters = false;
    for (std::size_t i = 0; i < tag_length; ++i) {
        const unsigned char c = static_cast<unsigned char>(tag[i]);
        if (c <= ' ' || c >= 0x80 || std::strchr(rule->drops, c) != NULL)
            continue;
        ++kept;
        letters = letters || is_ascii_alnum(c);
    }
    if (kept == 0 || (kept > rule->limit && !letters))
        return "it makes no internal code of the tag";
    // The tag holds no byte the reader takes for white space (the form has
    // left those out), so only the blanks read for '_' can make the short
    // name empty.
    for (std::size_t i = 0; i < tag_length && i < rule->name_limit; ++i) {
        if (tag[i] != '_')
            return NULL;
    }
    return "it makes no short name of the tag";
}

// A board number as the runtime's integer reading takes one: a sign, then
// the digits; any digit but 0 among them makes it nonzero.
static bool reads_as_board(const char* path)
{
    const char* p = path;
    if (*p == '+' || *p == '-')
        ++p;
    for (; is_digit(*p); ++p) {
        if (*p != '0')
            return true;
    }
    return false;
}

const ReaderForm* form_start_run(int reader)
{
    FormWriter* writer = &run_writer;
    writer->form = reader == NO_READER ? NULL : &READER_FORMS[reader];
    writer->name = reader == NO_READER ? NULL : TOLVANE_READERS[reader].name;
    writer->pending = false;
    writer->dropped = false;
    writer->run_writes = false;
    writer->areas = 0;
    writer->origin_open = writer->form != NULL && writer->form->origin;
    writer->learned = 0;
    if (writer->form != NULL && writer->form->unique_tags)
        tag_set_clear(&writer->written);
    writer->length = 0;
    writer->line[0] = '\0';
    return writer->form;
}

enum SelectionKeyword { SELECTION_AREA, SELECTION_GROUP };
static constexpr const char* SELECTION_WORDS[] = { "AREA", "GROUP", NULL };
static constexpr Keywords SELECTION_KEYWORDS = make_keywords(SELECTION_WORDS);

// Records whether the run writes the area numbered `index`.
static void learn_area(FormWriter* writer, std::uint32_t index, bool written)
{
    if (index >= LEARNED_AREAS_MAX)
        return;
    std::uint8_t bit = static_cast<std::uint8_t>(1u << (index % 8));
    if (written)
        writer->selected[index / 8] = static_cast<std::uint8_t>(writer->selected[index / 8] | bit);
    else
        writer->selected[index / 8] = static_cast<std::uint8_t>(writer->selected[index / 8] & ~bit);
    writer->learned = index + 1;
}

int form_learn_selection(ExportRun* run, const char* groups)
{
    FormWriter* writer = &run_writer;
    writer->learned = 0;
    if (!rewind_export(run))
        return 0;
    // The lines the run's own pass reads for its filters, read as it reads
    // them: an AREA line's tag, then the last group letter before the next
    // AREA line.
    static char line[PREFS_LINE_SIZE];
    char tag[FIELD_LIMIT];
    char group = 0;
    bool pending = false;
    std::uint32_t index = 0;
    std::int32_t position;
    int keyword;
    while ((keyword = read_keyword_line(&run->lines, line, &SELECTION_KEYWORDS, &position)) != END_OF_LINES) {
        if (keyword == SELECTION_GROUP) {
            set_group(line, &position, &group);
            continue;
        }
        if (pending)
            learn_area(writer, index++, area_filter(tag, group, groups) == AREA_WRITTEN);
        group = 0;
        next_token(tag, line, FIELD_LIMIT, &position);
        pending = tag[0] != '\0';
    }
    if (pending)
        learn_area(writer, index, area_filter(tag, group, groups) == AREA_WRITTEN);
    return 1;
}

// Appends `length` bytes to the pending line; the caller has made sure they
// fit.
static void put(FormWriter* writer, const char* bytes, std::size_t length)
{
    std::memcpy(writer->line + writer->length, bytes, length);
    writer->length += length;
    writer->line[writer->length] = '\0';
}

static void put_text(FormWriter* writer, const char* text)
{
    put(writer, text, std::strlen(text));
}

// Leaves the pending area out, saying why when the area is one the run
// writes (`reason` NULL: nothing is said).
static void drop_area(FormWriter* writer, const ExportRun* run, const char* reason)
{
    writer->dropped = true;
    if (reason == NULL || !writer->run_writes)
        return;
    char text[WARNING_TEXT_SIZE];
    std::snprintf(text, sizeof text, "%s: area %s left out: %s", writer->name, writer->tag, reason);
    warn_line(run, writer->area_line, text);
}

static void drop_entry(FormWriter* writer, const ExportRun* run, const char* entry, const char* reason)
{
    if (!writer->run_writes)
        return;
    char text[WARNING_TEXT_SIZE];
    std::snprintf(text, sizeof text, "%s: entry %s of area %s left out: %s", writer->name, entry, writer->tag,
                  reason);
    warn_line(run, current_line(run), text);
}

// Puts the mark and the path, quoted where the reader needs it, for a form
// that reads the path; false when the area is left out instead.
static bool put_path(FormWriter* writer, const ExportRun* run, const char* mark, const char* path)
{
    const ReaderForm* form = writer->form;
    if (path[0] == '\0') {
        drop_area(writer, run, "it has no path");
        return false;
    }
    if (opens_with(path, form->line_starts)) {
        char reason[64];
        std::snprintf(reason, sizeof reason, "it misreads a path that opens with %c", path[0]);
        drop_area(writer, run, reason);
        return false;
    }
    if (form->boards && reads_as_board(path)) {
        drop_area(writer, run, "it takes a path that opens with a number for a board");
        return false;
    }
    bool quoted = has_break(path, form->splits) || path[0] == '"';
    if (quoted) {
        const char* reason = NULL;
        if (form->quote == QUOTE_NONE)
            reason = "it would split the path";
        else if (form->quote == QUOTE_PLAIN && std::strchr(path, '"') != NULL)
            reason = "it cannot quote a path that holds a double quote";
        else if (form->quote == QUOTE_ESCAPED && path[std::strlen(path) - 1] == '\\')
            reason = "it cannot quote a path that ends in a backslash";
        if (reason != NULL) {
            drop_area(writer, run, reason);
            return false;
        }
    }
    put_text(writer, mark);
    if (quoted) {
        put(writer, "\"", 1);
        for (const char* p = path; *p != '\0'; ++p) {
            if (*p == '"')
                put(writer, "\\", 1);
            put(writer, p, 1);
        }
        put(writer, "\"", 1);
    } else {
        put_text(writer, path);
    }
    if (writer->length < form->first_field_min) {
        char reason[64];
        std::snprintf(reason, sizeof reason, "it passes over a line whose first field is under %u bytes",
                      static_cast<unsigned>(form->first_field_min));
        drop_area(writer, run, reason);
        return false;
    }
    return true;
}
// Puts the line's first field for a base of `kind`: the mark and the path as
// the reader takes them, or the row's stand-in for a reader that passes the
// field over (always when `stand_in`); false when the area is left out
// instead.
static bool put_first_field(FormWriter* writer, const ExportRun* run, BaseKind kind, const char* mark,
                            const char* path, bool stand_in)
{
    const ReaderForm* form = writer->form;
    if (kind == BASE_PASSTHRU) {
        put_text(writer, mark);
    } else if (!form->reads_path) {
        if (stand_in || path[0] == '\0' || has_break(path, form->splits)) {
            put_text(writer, form->stand_in);
        } else {
            put_text(writer, mark);
            put_text(writer, path);
        }
    } else {
        return put_path(writer, run, mark, path);
    }
    return true;
}

// Puts the blank and the tag after the first field; false when the line
// would open with a word the reader passes over, and the area is left out.
static bool put_tag(FormWriter* writer, const ExportRun* run, const char* tag, std::size_t tag_length)
{
    const ReaderForm* form = writer->form;
    if (form->alnum_lines && !is_ascii_alnum(static_cast<unsigned char>(writer->line[0]))) {
        drop_area(writer, run, "it passes over a line that opens with no ASCII letter or digit");
        return false;
    }
    put(writer, " ", 1);
    if (form->line_words != NULL) {
        for (const char* const* word = form->line_words; *word != NULL; ++word) {
            if (text_compare_prefix_nocase(writer->line, *word, std::strlen(*word)) == 0) {
                char reason[64];
                std::snprintf(reason, sizeof reason, "it passes over a line that opens with %s", *word);
                drop_area(writer, run, reason);
                return false;
            }
        }
    }
    put(writer, tag, tag_length);
    return true;
}

// Why the reader takes no base of `kind`, one its row has no mark for: a JAM
// base, or a base of another type (every reader reads a Squish base, as a
// check beside the table says, and a reader without pass-through areas
// leaves them out without a word).
static const char* no_base_reason(BaseKind kind, const char* type, char* buffer, std::size_t size)
{
    if (kind == BASE_JAM)
        return "it reads no JAM base";
    if (type[0] == '\0')
        return "it reads no base without a type";
    std::snprintf(buffer, size, "it reads no base of type %s", type);
    return buffer;
}

// Leaves the pending area out, saying why, when the reader reads no base of
// `kind` or cannot hold or make anything of the tag; false then.
static bool reader_takes_area(FormWriter* writer, const ExportRun* run, const AreaFields& area, BaseKind kind)
{
    const ReaderForm* form = writer->form;
    if (form->marks[kind] == NULL) {
        char reason[FIELD_LIMIT + 40];
        drop_area(writer, run, kind == BASE_PASSTHRU ? NULL : no_base_reason(kind, area.type, reason, sizeof reason));
        return false;
    }
    if (area.tag_length > form->tag_limit) {
        char reason[80];
        std::snprintf(reason, sizeof reason, "a tag of %u bytes, over the %u it holds",
                      static_cast<unsigned>(area.tag_length), static_cast<unsigned>(form->tag_limit));
        drop_area(writer, run, reason);
        return false;
    }
    if (has_break(area.tag, form->splits) || opens_with(area.tag, form->field_starts)) {
        drop_area(writer, run, "it would split or misread the tag");
        return false;
    }
    const char* fault = form->code != NULL ? code_fault(form->code, area.tag, area.tag_length) : NULL;
    if (fault != NULL) {
        drop_area(writer, run, fault);
        return false;
    }
    return true;
}

// Puts the area's first field, the blank and the tag, unless the area is
// left out on the way. A line that the look before writing would take for a
// configuration's AREA line (a path "Area", "AREA X") is written with "./"
// before the path, the same folder to every reader, or the row's stand-in
// where the reader passes the field over.
static void put_area_line(FormWriter* writer, const ExportRun* run, const AreaFields& area, BaseKind kind)
{
    const char* mark = writer->form->marks[kind];
    if (!put_first_field(writer, run, kind, mark, area.path, false) || !put_tag(writer, run, area.tag, area.tag_length))
        return;
    if (reads_as_area_line(writer->line)) {
        char dotted[FIELD_LIMIT + 2] = "./";
        std::memcpy(dotted + 2, area.path, area.path_length + 1);
        writer->length = 0;
        writer->line[0] = '\0';
        if (!put_first_field(writer, run, kind, mark, dotted, true))
            return;
        put_tag(writer, run, area.tag, area.tag_length);
    }
}

void form_start_area(const ExportRun* run, const AreaFields& area)
{
    FormWriter* writer = &run_writer;
    writer->pending = true;
    writer->dropped = false;
    writer->area_line = current_line(run);
    writer->entries = 0;
    // A template's area is never written; the group filter's verdict comes
    // at the area's end, unless the learning pass gave it.
    const bool template_area = is_template_tag(area.tag) != 0;
    const std::uint32_t index = writer->areas++;
    writer->run_writes = !template_area && (index >= writer->learned ||
                                            (writer->selected[index / 8] & (1u << (index % 8))) != 0);
    writer->length = 0;
    writer->line[0] = '\0';
    std::memcpy(writer->tag, area.tag, area.tag_length + 1);
    int needs_base;
    writer->has_base = read_node_address(area.address, NULL, 0, &writer->base, &needs_base) != 0;
    if (template_area) {
        drop_area(writer, run, NULL);
        return;
    }
    const BaseKind kind = base_kind(area);
    if (reader_takes_area(writer, run, area, kind))
        put_area_line(writer, run, area, kind);
}

void form_add_entry(const ExportRun* run, const char* entry, std::size_t length)
{
    FormWriter* writer = &run_writer;
    if (!writer->pending || writer->dropped || !writer->form->nodes)
        return;
    const char* node = entry_node(entry, &length);
    NodeAddress address;
    int needs_base;
    if (!read_node_address(node, &writer->base, writer->has_base, &address, &needs_base)) {
        drop_entry(writer, run, entry,
                   needs_base ? "a shortened address with no full one before it" : "not a FidoNet address");
        return;
    }
    writer->base = address;
    writer->has_base = true;

    char spelt[ADDRESS_TEXT_SIZE];
    const bool shortened = writer->form->shorthand && writer->entries != 0;
    const std::size_t spelt_length = spell_address(spelt, address, shortened ? &writer->last : NULL);
    // Every row that reads node entries bounds its line within the buffer
    // (checked beside the table).
    const std::size_t room = writer->form->line_limit;
    if (!append_field(writer->line, &writer->length, room + 1, spelt, spelt_length)) {
        char reason[48];
        std::snprintf(reason, sizeof reason, "the line would pass %u bytes", static_cast<unsigned>(room));
        drop_entry(writer, run, entry, reason);
        return;
    }
    writer->last = address;
    ++writer->entries;
}

// Leaves the pending area out when its tag, without ASCII case, is one
// written before, and keeps it among those written otherwise. Past the set's
// room a tag is not kept, and that is said once.
static void keep_tag_unique(FormWriter* writer, const ExportRun* run)
{
    switch (tag_set_add(&writer->written, tag_hash_ascii_nocase(writer->tag, std::strlen(writer->tag)))) {
    case TAG_SEEN:
        drop_area(writer, run, "it would overwrite the area of the same tag, in any letter case, written before");
        break;
    case TAG_FULL:
        if (tag_set_first_full(&writer->written)) {
            char text[WARNING_TEXT_SIZE];
            std::snprintf(text, sizeof text,
                          "%s: the areas from here on are not checked for a tag written before: %u tags are kept",
                          writer->name, static_cast<unsigned>(TAG_SET_ROOM));
            warn_line(run, writer->area_line, text);
        }
        break;
    case TAG_ADDED:
        break;
    }
}

void form_end_area(ExportRun* run, int written)
{
    FormWriter* writer = &run_writer;
    if (!writer->pending)
        return;
    writer->pending = false;
    if (!written)
        return;
    if (!writer->dropped && writer->form->needs_node && writer->entries == 0)
        drop_area(writer, run, "it takes no area without a node entry");
    if (!writer->dropped && writer->form->unique_tags)
        keep_tag_unique(writer, run);
    if (writer->dropped)
        return;
    // The first area line ends the reader's search for the origin only
    // when it holds no '!' past its first byte.
    const char* stop = writer->form->origin_stop;
    if (writer->origin_open && stop != NULL && std::strchr(writer->line + 1, '!') != NULL)
        write_area_line(run, stop, std::strlen(stop));
    writer->origin_open = false;
    write_area_line(run, writer->line, writer->length);
}
