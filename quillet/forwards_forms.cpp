// Quillet's forms for the readers of a forwards list: the table of rows,
// and the one writer that builds each line beside the default form's.
#include "forwards_forms.h"

#include <cstdio>
#include <cstring>

#include "output_block.h"
#include "unicode_text.h"
#include "warnings.h"

// Where each row comes from is written in the developers' notes; a cell that
// differs from what a reader's documentation says follows its parsing code.
const ReaderName QUILLET_READERS[] = {
    { "husky", "Husky's areafix: forward requests and %AVAIL" },
    { "sbbsecho", "SBBSecho, Synchronet's echo manager: %LIST and forward requests" },
    { "scfg", "Synchronet's SCFG, importing the list as BACKBONE.NA" },
    { "fidogate", "FIDOGATE's areafix, the list an uplinks file names" },
    { "enigma", "ENiGMA's import of areas (oputil, .na lists)" },
    { NULL, NULL },
};

static const ByteRule NO_RULES[] = { { BYTES_HELD, NULL, NULL } };

static const ByteRule HUSKY_TAG_RULES[] = {
    { BYTES_HELD, "\r", "it drops every CR of a line" },
    { BYTES_END, "\v\f", "it cuts white space off the end of a line" },
    { BYTES_HELD, NULL, NULL },
};
static const ByteRule HUSKY_DESCRIPTION_RULES[] = {
    { BYTES_HELD, "\"", "it shows \" as '" },
    { BYTES_HELD, "\r", "it drops every CR of a line" },
    { BYTES_HELD, NULL, NULL },
};
static const ByteRule SYNCHRONET_TAG_RULES[] = {
    { BYTES_OPEN, ";", "it reads a line that opens with ; as a comment" },
    { BYTES_HELD, "\r\f\v\xFF", "it ends a tag at a CR, FF, VT or byte 0xFF" },
    { BYTES_HELD, NULL, NULL },
};
static const ByteRule FIDOGATE_TAG_RULES[] = {
    { BYTES_OPEN, "#", "it reads a line that opens with # as a comment" },
    { BYTES_OPEN, "!", "it reads a tag that opens with ! as an exclusion" },
    { BYTES_OPEN, "\"", "it reads a tag that opens with \" as a quoted field" },
    { BYTES_HELD, "*?[\\", "it reads the tag as a wildcard pattern, in which * ? [ and \\ are special" },
    { BYTES_END, "\r", "it cuts a CR off the end of a line" },
    { BYTES_HELD, NULL, NULL },
};
static const ByteRule FIDOGATE_DESCRIPTION_RULES[] = {
    { BYTES_OPEN, "\"", "it reads a description that opens with \" only up to the next \"" },
    { BYTES_HELD, NULL, NULL },
};
static const ByteRule ENIGMA_DESCRIPTION_RULES[] = {
    { BYTES_HELD, "\r", "it ends a description at a CR and reads what follows as an area" },
    { BYTES_HELD, NULL, NULL },
};

const ForwardsForm FORWARDS_FORMS[] = {
    // line_limit, tag_limit, text_limit, tag_opens_alnum, tag_rules, description_rules,
    // utf8, tag_for_none, fold
    // husky: %AVAIL's reply overruns its buffer past a line of 71 bytes
    { 71, 0, 0, false, HUSKY_TAG_RULES, HUSKY_DESCRIPTION_RULES, false, false, FOLD_ASCII },
    // sbbsecho
    { 0, 60, 127, false, SYNCHRONET_TAG_RULES, NO_RULES, false, false, FOLD_ASCII },
    // scfg
    { 0, 60, 60, true, SYNCHRONET_TAG_RULES, NO_RULES, false, false, FOLD_ASCII },
    // fidogate
    { 0, 0, 0, false, FIDOGATE_TAG_RULES, FIDOGATE_DESCRIPTION_RULES, false, false, FOLD_ASCII },
    // enigma
    { 0, 0, 0, false, NO_RULES, ENIGMA_DESCRIPTION_RULES, true, true, FOLD_JS_LOWER },
    // the end
    { 0, 0, 0, false, NULL, NULL, false, false, FOLD_ASCII },
};

static_assert(sizeof FORWARDS_FORMS / sizeof FORWARDS_FORMS[0] == sizeof QUILLET_READERS / sizeof QUILLET_READERS[0],
              "a form for each reader, row for row");
// A tag written twice, as a form without descriptions may write it, fits.
static_assert(2 * (FIELD_LIMIT - 1) + 1 < FORWARDS_LINE_SIZE, "a tag and its tag fit a line");

static bool holds_byte(const char* bytes, char c)
{
    return c != '\0' && std::strchr(bytes, c) != NULL;
}

// The reason of the first rule of `rules` that the field breaks, or NULL.
// `opens` says whether the field's first byte opens it for BYTES_OPEN;
// BYTES_END is the whole line's to judge (line_left_out).
static const char* broken_rule(const ByteRule* rules, const char* field, std::size_t length, bool opens)
{
    for (const ByteRule* rule = rules; rule->bytes != NULL; ++rule) {
        switch (rule->where) {
        case BYTES_OPEN:
            if (opens && length != 0 && holds_byte(rule->bytes, field[0]))
                return rule->reason;
            break;
        case BYTES_HELD:
            for (std::size_t i = 0; i < length; ++i) {
                if (holds_byte(rule->bytes, field[i]))
                    return rule->reason;
            }
            break;
        case BYTES_END:
            break;
        }
    }
    return NULL;
}

static bool is_ascii_alnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void forwards_start_run(ForwardsWriter* writer, int reader)
{
    writer->form = reader == NO_READER ? NULL : &FORWARDS_FORMS[reader];
    writer->name = reader == NO_READER ? NULL : QUILLET_READERS[reader].name;
    writer->pending = false;
    writer->dropped = NULL;
    writer->held_count = 0;
    writer->length = 0;
    writer->line[0] = '\0';
    if (writer->form == NULL)
        return;
    tag_set_clear(&writer->written);
    std::snprintf(writer->line_reason, sizeof writer->line_reason, "its line would pass %u bytes",
                  static_cast<unsigned>(writer->form->line_limit));
    std::snprintf(writer->text_reason, sizeof writer->text_reason, "the description text would pass %u bytes",
                  static_cast<unsigned>(writer->form->text_limit));
}

// The hash of a tag as the reader folds it; 0 when it cannot fold it.
static int folded_hash(const ForwardsForm* form, const char* tag, std::size_t length, std::uint64_t* hash)
{
    if (form->fold == FOLD_JS_LOWER)
        return js_lower_hash(tag, length, hash);
    *hash = tag_hash_ascii_nocase(tag, length);
    return 1;
}

// 1 when a line opening with `tag` and a value after it would read as an
// AREA line.
static bool tag_reads_as_area(const char* tag, std::size_t length)
{
    char line[FIELD_LIMIT + 3];
    std::memcpy(line, tag, length);
    std::memcpy(line + length, " x", 3);
    return reads_as_area_line(line) != 0;
}

static const char* tag_left_out(ForwardsWriter* writer, const char* tag, std::size_t length)
{
    const ForwardsForm* form = writer->form;
    if (std::memchr(tag, ' ', length) != NULL || std::memchr(tag, '\t', length) != NULL)
        return "it would split the tag at its blank or tab";
    if (form->utf8 && !is_utf8(tag, length))
        return "it reads the list as UTF-8, and the tag is not UTF-8";
    if (form->utf8 && holds_js_white(tag, length))
        return "it ends a tag at Unicode white space";
    if (form->tag_limit != 0 && length > form->tag_limit) {
        std::snprintf(writer->tag_reason, sizeof writer->tag_reason, "a tag of %u bytes, over the %u it keeps",
                      static_cast<unsigned>(length), static_cast<unsigned>(form->tag_limit));
        return writer->tag_reason;
    }
    if (form->line_limit != 0 && length > form->line_limit)
        return writer->line_reason;
    if (form->tag_opens_alnum && !is_ascii_alnum(tag[0]))
        return "it passes over a line that opens with no ASCII letter or digit";
    const char* reason = broken_rule(form->tag_rules, tag, length, true);
    if (reason != NULL)
        return reason;
    if (tag_reads_as_area(tag, length))
        return "its line would read as an AREA line, and the next run would not write over the list";
    return NULL;
}

void forwards_start_area(ForwardsWriter* writer, const ExportRun* run, const char* tag, std::size_t tag_length)
{
    writer->pending = true;
    writer->area_line = current_line(run);
    writer->held_count = 0;
    writer->descriptions = 0;
    // A tag of at most 99 bytes always fits.
    std::memcpy(writer->line, tag, tag_length + 1);
    writer->length = tag_length;
    writer->tag_length = tag_length;
    writer->dropped = tag_left_out(writer, tag, tag_length);
}

static void hold(ForwardsWriter* writer, const ExportRun* run, const char* reason)
{
    // Never past the room (HELD_WARNINGS_MAX says why it is not reached).
    if (writer->held_count == HELD_WARNINGS_MAX)
        return;
    writer->held[writer->held_count].line = current_line(run);
    writer->held[writer->held_count].reason = reason;
    ++writer->held_count;
}

void forwards_add_description(ForwardsWriter* writer, const ExportRun* run, const char* description,
                              std::size_t length)
{
    if (!writer->pending || writer->dropped != NULL || length == 0)
        return;
    const ForwardsForm* form = writer->form;
    const char* reason = broken_rule(form->description_rules, description, length, writer->descriptions == 0);
    if (reason == NULL && form->utf8 && !is_utf8(description, length))
        reason = "it reads the list as UTF-8, and the description is not UTF-8";
    const std::size_t grown = writer->length + 1 + length;
    if (reason == NULL && form->line_limit != 0 && grown > form->line_limit)
        reason = writer->line_reason;
    if (reason == NULL && form->text_limit != 0 && grown - writer->tag_length - 1 > form->text_limit)
        reason = writer->text_reason;
    if (reason != NULL) {
        hold(writer, run, reason);
        return;
    }
    // The default form's line holds what this one does and more.
    append_field(writer->line, &writer->length, FORWARDS_LINE_SIZE, description, length);
    ++writer->descriptions;
}

// "<reader>: <what> <tag> left out: <reason>" on the configuration's `line`.
static void say(const ForwardsWriter* writer, const ExportRun* run, std::uint32_t line, const char* what,
                const char* tag, const char* reason)
{
    char text[FORWARDS_WARNING_SIZE];
    std::snprintf(text, sizeof text, "%s: %s %s left out: %s", writer->name, what, tag, reason);
    warn_line(run, line, text);
}

// 1 when nothing but white space, to a reader that cuts `cut` with blanks and
// tabs off a line's end, follows the tag on the line.
static bool tag_ends_line(const ForwardsWriter* writer, const char* cut)
{
    for (std::size_t i = writer->tag_length; i < writer->length; ++i) {
        const char c = writer->line[i];
        if (c != ' ' && c != '\t' && !holds_byte(cut, c))
            return false;
    }
    return true;
}

// The reason an area is left out that only its whole line can give, or NULL.
static const char* line_left_out(ForwardsWriter* writer)
{
    const ForwardsForm* form = writer->form;
    if (form->tag_for_none &&
        (writer->descriptions == 0 ||
         (form->utf8 && is_all_js_white(writer->line + writer->tag_length, writer->length - writer->tag_length)))) {
        writer->length = writer->tag_length;
        writer->line[writer->length] = '\0';
        append_field(writer->line, &writer->length, FORWARDS_LINE_SIZE, writer->line, writer->tag_length);
    }
    for (const ByteRule* rule = form->tag_rules; rule->bytes != NULL; ++rule) {
        if (rule->where == BYTES_END && holds_byte(rule->bytes, writer->line[writer->tag_length - 1]) &&
            tag_ends_line(writer, rule->bytes))
            return rule->reason;
    }
    if (reads_as_area_line(writer->line))
        return "its line would read as an AREA line, and the next run would not write over the list";
    return NULL;
}

void forwards_end_area(ForwardsWriter* writer, ExportRun* run, int written)
{
    if (!writer->pending)
        return;
    writer->pending = false;
    if (!written)
        return;
    const char* tag = writer->line;
    char tag_text[FIELD_LIMIT];
    std::memcpy(tag_text, tag, writer->tag_length);
    tag_text[writer->tag_length] = '\0';
    const char* dropped = writer->dropped != NULL ? writer->dropped : line_left_out(writer);
    if (dropped == NULL) {
        std::uint64_t hash = 0;
        folded_hash(writer->form, tag_text, writer->tag_length, &hash);
        const TagSetResult result = tag_set_add(&writer->written, hash);
        if (result == TAG_SEEN) {
            dropped = "an area of the same tag, in any case, is written already";
        } else if (result == TAG_FULL && tag_set_first_full(&writer->written)) {
            char text[FORWARDS_WARNING_SIZE];
            std::snprintf(text, sizeof text,
                          "%s: more than %u tags written: from area %s on, a tag is not kept, and a second area of it is not looked for",
                          writer->name, static_cast<unsigned>(TAG_SET_ROOM), tag_text);
            warn_line(run, writer->area_line, text);
        }
    }
    if (dropped != NULL) {
        say(writer, run, writer->area_line, "area", tag_text, dropped);
        return;
    }
    write_area_line(run, writer->line, writer->length);
    for (std::uint32_t i = 0; i < writer->held_count; ++i)
        say(writer, run, writer->held[i].line, "description of area", tag_text, writer->held[i].reason);
}
