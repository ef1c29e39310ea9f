// What both tools make of a configuration's lines. This module owns:
// - the sizes both tools read with (PREFS_LINE_SIZE, KEYWORD_LIMIT,
//   FIELD_LIMIT) and the keywords of the file (TOOLS_KEYWORDS);
// - the reading both share: the next line of a keyword (read_keyword_line),
//   the group letter, the template and group filters, whole fields;
// - what the look before writing takes for a configuration's AREA line
//   (reads_as_area_line, output_holds_configuration), which the tools' own
//   lines never are.
#ifndef EXPORTER_CONFIG_LINES_H
#define EXPORTER_CONFIG_LINES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "streams.h"
#include "tokens.h"

// A configuration line holds 3999 bytes, a keyword is taken with a limit of
// 30 and every field with one of 100 (99 bytes and the terminator).
constexpr std::int32_t PREFS_LINE_SIZE = 4000;
constexpr std::uint32_t KEYWORD_LIMIT = 30;
constexpr std::uint32_t FIELD_LIMIT = 100;

// An existing output is read this far for AREA lines before it is written
// over.
constexpr std::uint64_t OUTPUT_LOOK_LIMIT = 1048576;

// 1 when `path` names a regular file that the run may read and whose first
// OUTPUT_LOOK_LIMIT bytes, read as configuration lines, hold a line that
// reads_as_area_line takes for an AREA line; the bytes from the limit on,
// those of a line across it too, are never looked at. Whatever the first
// line says, a header included, the look goes on. 0 for a file that cannot
// be read, a folder, a device or a pipe, which is never opened.
int output_holds_configuration(const char* path);

// The keyword of the lines output_holds_configuration looks for.
inline constexpr const char* AREA_LINE_WORD[] = { "AREA", NULL };
inline constexpr Keywords AREA_LINE_KEYWORD = make_keywords(AREA_LINE_WORD);

// 1 when `line` (a configuration line's text, as the line reader gives it)
// is an AREA line with a value: its keyword, taken as a keyword is, is AREA
// in any case (after blanks, quoted or escaped), and at least one more token
// follows it. The tools' own lines are made never to be one, so that a run
// never refuses an output that a run wrote. Most lines are known on their
// first byte, inline.
int reads_as_area_line_now(const char* line);

inline int reads_as_area_line(const char* line)
{
    if (AREA_LINE_KEYWORD.opens[static_cast<unsigned char>(line[0])] == 0)
        return 0;
    return reads_as_area_line_now(line);
}

// read_keyword_line's result at the end of the configuration.
constexpr int END_OF_LINES = -1;

// Reads the configuration's lines (as file_read_line reads them, into `line`
// of PREFS_LINE_SIZE bytes) up to the next one whose keyword, taken with
// KEYWORD_LIMIT, is one of `keywords`, and returns its index; `*position`
// then stands past the keyword, on the line's fields. Returns END_OF_LINES at
// the end of the stream or on a read failure. A line that cannot name one of
// the keywords is known on its first byte and passed over in the reader's
// block without being stored (a CR LF line, a LF once read, opens no keyword
// either way).
inline int read_keyword_line(LineReader* lines, char* line, const Keywords* keywords, std::int32_t* position)
{
    for (;;) {
        if (file_read_wanted_line(lines, line, PREFS_LINE_SIZE, keywords->opens, NULL) == 0)
            return END_OF_LINES;
        *position = 0;
        int index = match_keyword(line, keywords, KEYWORD_LIMIT, position);
        if (index >= 0)
            return index;
    }
}

// The keywords these tools read, whose slips (tokens.h) both tools name,
// for the file is one: a pass that names them reads with Keywords made by
// make_keywords_naming_slips(words, TOOLS_KEYWORDS) (warnings.h,
// read_keyword_line_naming_slips).
inline constexpr const char* TOOLS_WORDS[] = { "AREA", "EXPORT", "GROUP", "DESCRIPTION", "SYSOP", NULL };
inline constexpr SlipWords TOOLS_KEYWORDS = make_slip_words(TOOLS_WORDS);

// A GROUP line's value, from `*position` in `line`: its first byte becomes
// `*group`; a line without a value leaves `*group` as it was.
void set_group(const char* line, std::int32_t* position, char* group);

// 1 for a template area's tag: "DEFAULT", or one whose first 8 characters are
// "DEFAULT_", in any case. Else 0.
int is_template_tag(const char* tag);

// 1 when an area of group letter `group` (0 for none) passes the GROUP
// option `groups` (NULL when the option is absent: every area passes).
int group_selected(char group, const char* groups);

// Appends a blank and the `field_length` bytes of `field` to the line of
// `*length` bytes in `line` (a buffer of `size` bytes) when both fit whole,
// and returns 1; else leaves the line as it is and returns 0, so a line
// never ends in part of a field.
inline int append_field(char* line, std::size_t* length, std::size_t size, const char* field,
                        std::size_t field_length)
{
    if (size == 0 || *length + 1 + field_length > size - 1)
        return 0;
    line[*length] = ' ';
    std::memcpy(line + *length + 1, field, field_length);
    *length += 1 + field_length;
    line[*length] = '\0';
    return 1;
}

#endif
