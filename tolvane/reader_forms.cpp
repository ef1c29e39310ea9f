#include "reader_forms.h"

#include <cstdio>
#include <cstring>

#include "text.h"

// The lines that make a reader pass a line over, for the one reader that has
// such words.
static const char* const GOLDED_LINE_WORDS[] = { "P ", "PASSTHRU", NULL };

// Where each row comes from is written in the developers' notes; a cell that
// differs from what a reader's documentation says follows its parsing code.
const ReaderName TOLVANE_READERS[] = {
    { "golded", "GoldED+, the mail editor" },
    { "msged", "msged, the mail editor" },
    { "gossiped", "gossiped, the mail editor" },
    { "fidogate", "FIDOGATE, the gateway to news and mail" },
    { "enigma", "ENiGMA's import of areas (oputil)" },
    { "squish", "Squish, the tosser" },
    { NULL, NULL },
};

const ReaderForm READER_FORMS[] = {
    // header, origin, nodes, reads_path, needs_node, line_limit, tag_limit, first_field_min,
    // marks { MSG, JAM, Squish, other, pass-through }, passthru_expected,
    // splits, line_starts, field_starts, line_words, boards, quote, stand_in, shorthand, origin_stop
    // golded
    { true, true, false, true, false, 254, 80, 1,
      { "", "!", "$", NULL, NULL }, true,
      ";", ";%-#@$!", "", GOLDED_LINE_WORDS, true, QUOTE_NONE, NULL, false, "(areas)" },
    // msged
    { true, true, false, true, false, 1023, 99, 1,
      { "", "!", "$", NULL, NULL }, true,
      ",", ";-#$!", ";\"", NULL, true, QUOTE_PLAIN, NULL, false, NULL },
    // gossiped
    { true, false, false, true, false, 0, 99, 3,
      { "", "!", "$", NULL, NULL }, true,
      "\"'", ";$!", "", NULL, false, QUOTE_NONE, NULL, false, NULL },
    // fidogate
    { false, true, true, true, false, 32767, 99, 1,
      { "", "", "", "", "#passthru" }, false,
      "", "#", "\"", NULL, false, QUOTE_ESCAPED, NULL, true, NULL },
    // enigma
    { false, false, true, false, true, 32767, 99, 1,
      { "", "!", "$", "", "#passthru" }, false,
      "", "", "", NULL, false, QUOTE_NONE, "-", false, NULL },
    // squish
    { true, true, true, true, false, 4094, 99, 1,
      { "", NULL, "$", NULL, "#passthru" }, false,
      ";", ";$#", "", NULL, false, QUOTE_NONE, NULL, true, NULL },
    // the end
    { false, false, false, false, false, 0, 0, 0, { NULL, NULL, NULL, NULL, NULL }, false,
      NULL, NULL, NULL, NULL, false, QUOTE_NONE, NULL, false, NULL },
};

static_assert(sizeof READER_FORMS / sizeof READER_FORMS[0] == sizeof TOLVANE_READERS / sizeof TOLVANE_READERS[0],
              "a form for each reader, row for row");

// A form without node entries writes a mark, "./" before a path that needs
// it, a path that may be quoted, a blank and a tag: within every such
// reader's line.
static_assert(1 + 2 + 2 + (FIELD_LIMIT - 1) + 1 + (FIELD_LIMIT - 1) < 254, "an editor's line fits what it reads");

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

static BaseKind base_kind(const char* type, std::size_t type_length, const char* path)
{
    if (type_length == 0 && path[0] == '\0')
        return BASE_PASSTHRU;
    if (type_length == 3 && text_equal_nocase(type, "MSG"))
        return BASE_MSG;
    if (type_length == 3 && text_equal_nocase(type, "JAM"))
        return BASE_JAM;
    if (type_length == 6 && text_equal_nocase(type, "Squish"))
        return BASE_SQUISH;
    return BASE_OTHER;
}

static std::size_t line_room(const ReaderForm* form)
{
    std::size_t room = FORM_LINE_SIZE - 1;
    if (form->line_limit != 0 && form->line_limit < room)
        room = form->line_limit;
    return room;
}

void form_start_run(FormWriter* writer, int reader)
{
    writer->form = reader == NO_READER ? NULL : &READER_FORMS[reader];
    writer->name = reader == NO_READER ? NULL : TOLVANE_READERS[reader].name;
    writer->pending = false;
    writer->dropped = false;
    writer->said = false;
    writer->areas = 0;
    writer->origin_open = writer->form != NULL && writer->form->origin;
    writer->learned = 0;
    writer->length = 0;
    writer->line[0] = '\0';
}

enum SelectionKeyword { SELECTION_AREA, SELECTION_GROUP };
static constexpr const char* SELECTION_WORDS[] = { "AREA", "GROUP", NULL };
static constexpr Keywords SELECTION_KEYWORDS = make_keywords(SELECTION_WORDS);

// Records whether the area numbered `index` is selected, as the run's filters
// will decide at its end.
static void learn_area(FormWriter* writer, std::uint32_t index, const char* tag, char group, const char* groups)
{
    if (index >= LEARNED_AREAS_MAX)
        return;
    std::uint8_t bit = static_cast<std::uint8_t>(1u << (index % 8));
    if (!is_template_tag(tag) && group_selected(group, groups))
        writer->selected[index / 8] = static_cast<std::uint8_t>(writer->selected[index / 8] | bit);
    else
        writer->selected[index / 8] = static_cast<std::uint8_t>(writer->selected[index / 8] & ~bit);
    writer->learned = index + 1;
}

int form_learn_selection(FormWriter* writer, ExportRun* run, const char* groups)
{
    writer->learned = 0;
    if (groups == NULL)
        return 1;
    if (!rewind_export(run))
        return 0;
    // The same reading of the same lines as the run's own pass: a tag, then
    // the last group letter before the next AREA line.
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
            learn_area(writer, index++, tag, group, groups);
        group = 0;
        next_token(tag, line, FIELD_LIMIT, &position);
        pending = tag[0] != '\0';
    }
    if (pending)
        learn_area(writer, index, tag, group, groups);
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
    if (reason == NULL || !writer->said)
        return;
    char text[WARNING_TEXT_SIZE];
    std::snprintf(text, sizeof text, "%s: area %s left out: %s", writer->name, writer->tag, reason);
    warn_line(run, writer->area_line, text);
}

static void drop_entry(FormWriter* writer, const ExportRun* run, const char* entry, const char* reason)
{
    if (!writer->said)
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

static const char* no_base_reason(BaseKind kind, const char* type, char* buffer, std::size_t size)
{
    switch (kind) {
    case BASE_JAM:
        return "it reads no JAM base";
    case BASE_SQUISH:
        return "it reads no Squish base";
    case BASE_PASSTHRU:
        return "it reads no pass-through area";
    default:
        if (type[0] == '\0')
            return "it reads no base without a type";
        std::snprintf(buffer, size, "it reads no base of type %s", type);
        return buffer;
    }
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

void form_start_area(FormWriter* writer, const ExportRun* run, int may_be_written, const char* tag,
                     std::size_t tag_length, const char* address, const char* type, std::size_t type_length,
                     const char* path)
{
    const ReaderForm* form = writer->form;
    writer->pending = true;
    writer->dropped = false;
    writer->area_line = current_line(run);
    writer->entries = 0;
    const std::uint32_t index = writer->areas++;
    writer->said = may_be_written != 0 &&
                   (index >= writer->learned || (writer->selected[index / 8] & (1u << (index % 8))) != 0);
    writer->length = 0;
    writer->line[0] = '\0';
    std::memcpy(writer->tag, tag, tag_length + 1);
    int needs_base;
    writer->has_base = read_node_address(address, NULL, 0, &writer->base, &needs_base) != 0;
    if (!may_be_written) {
        drop_area(writer, run, NULL);
        return;
    }

    BaseKind kind = base_kind(type, type_length, path);
    const char* mark = form->marks[kind];
    if (mark == NULL) {
        char reason[FIELD_LIMIT + 40];
        drop_area(writer, run, kind == BASE_PASSTHRU && form->passthru_expected
                              ? NULL
                              : no_base_reason(kind, type, reason, sizeof reason));
        return;
    }
    if (tag_length > form->tag_limit) {
        char reason[80];
        std::snprintf(reason, sizeof reason, "a tag of %u bytes, over the %u it holds",
                      static_cast<unsigned>(tag_length), static_cast<unsigned>(form->tag_limit));
        drop_area(writer, run, reason);
        return;
    }
    if (has_break(tag, form->splits) || opens_with(tag, form->field_starts)) {
        drop_area(writer, run, "it would split or misread the tag");
        return;
    }

    if (!put_first_field(writer, run, kind, mark, path, false) || !put_tag(writer, run, tag, tag_length))
        return;
    // A line that the look before writing would take for a configuration's
    // AREA line (a path "Area", "AREA X") is written with "./" before the
    // path, the same folder to every reader, or the row's stand-in where the
    // reader passes the field over.
    if (reads_as_area_line(writer->line)) {
        char dotted[FIELD_LIMIT + 2] = "./";
        std::memcpy(dotted + 2, path, std::strlen(path) + 1);
        writer->length = 0;
        writer->line[0] = '\0';
        if (!put_first_field(writer, run, kind, mark, dotted, true))
            return;
        put_tag(writer, run, tag, tag_length);
    }
}

// The decimal digits of `value` at `out`; returns how many.
static std::size_t put_number(char* out, std::uint32_t value)
{
    char digits[10];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    return count;
}

// The spelling of `address` at `out`, returning its length: in full
// ("zone:net/node", ".point" after it when there is one), or, after the
// entry `before`, without the parts a reader that reads shorthand takes
// from it: "net/node" in the same zone, "node" in the same net, ".point"
// for another point of the same node. A reader takes no point from the
// entry before, so an address without one is spelt at least as "node".
static std::size_t spell_address(char* out, const NodeAddress& address, const NodeAddress* before)
{
    std::size_t length = 0;
    const bool zone = before == NULL || address.zone != before->zone;
    const bool net = zone || address.net != before->net;
    const bool node = net || address.node != before->node || address.point == 0;
    if (zone) {
        length += put_number(out + length, address.zone);
        out[length++] = ':';
    }
    if (net) {
        length += put_number(out + length, address.net);
        out[length++] = '/';
    }
    if (node)
        length += put_number(out + length, address.node);
    if (address.point != 0) {
        out[length++] = '.';
        length += put_number(out + length, address.point);
    }
    return length;
}

void form_add_entry(FormWriter* writer, const ExportRun* run, const char* entry)
{
    if (!writer->pending || writer->dropped || !writer->form->nodes)
        return;
    const char* text = entry;
    if (text[0] == '!' || text[0] == '%')
        ++text;
    NodeAddress address;
    int needs_base;
    if (!read_node_address(text, &writer->base, writer->has_base, &address, &needs_base)) {
        drop_entry(writer, run, entry,
                           needs_base ? "a shortened address with no full one before it" : "not a FidoNet address");
        return;
    }
    writer->base = address;
    writer->has_base = true;

    // Four numbers of at most five digits, their three separators and a dot.
    char spelt[4 * 5 + 4];
    const bool shortened = writer->form->shorthand && writer->entries != 0;
    const std::size_t length = spell_address(spelt, address, shortened ? &writer->last : NULL);
    const std::size_t room = line_room(writer->form);
    if (!append_field(writer->line, &writer->length, room + 1, spelt, length)) {
        char reason[48];
        std::snprintf(reason, sizeof reason, "the line would pass %u bytes", static_cast<unsigned>(room));
        drop_entry(writer, run, entry, reason);
        return;
    }
    writer->last = address;
    ++writer->entries;
}

void form_end_area(FormWriter* writer, ExportRun* run, int written)
{
    if (!writer->pending)
        return;
    writer->pending = false;
    if (!written)
        return;
    if (!writer->dropped && writer->form->needs_node && writer->entries == 0)
        drop_area(writer, run, "it takes no area without a node entry");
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

// A number of 1 to 5 digits, at most 65535, at `*text`; moves past it.
static bool read_number(const char** text, std::uint32_t* value)
{
    const char* p = *text;
    std::uint32_t number = 0;
    int digits = 0;
    while (is_digit(*p) && digits <= 5) {
        number = number * 10 + static_cast<std::uint32_t>(*p - '0');
        ++p;
        ++digits;
    }
    if (digits == 0 || digits > 5 || number > 65535)
        return false;
    *value = number;
    *text = p;
    return true;
}

int read_node_address(const char* text, const NodeAddress* base, int has_base, NodeAddress* address,
                      int* needs_base)
{
    NodeAddress result = { 0, 0, 0, 0 };
    bool zone = false, net = false, node = false;
    const char* p = text;
    *needs_base = 0;
    if (*p != '.') {
        std::uint32_t first;
        if (!read_number(&p, &first))
            return 0;
        if (*p == ':') {
            ++p;
            result.zone = first;
            zone = true;
            if (!read_number(&p, &result.net) || *p != '/')
                return 0;
            net = true;
            ++p;
            if (!read_number(&p, &result.node))
                return 0;
        } else if (*p == '/') {
            ++p;
            result.net = first;
            net = true;
            if (!read_number(&p, &result.node))
                return 0;
        } else {
            result.node = first;
        }
        node = true;
    }
    if (*p == '.') {
        ++p;
        if (!read_number(&p, &result.point))
            return 0;
    }
    if (*p != '\0')
        return 0;
    if (!zone || !net || !node) {
        if (!has_base) {
            *needs_base = 1;
            return 0;
        }
        result.zone = base->zone;
        if (!net)
            result.net = base->net;
        if (!node)
            result.node = base->node;
    }
    *address = result;
    return 1;
}
