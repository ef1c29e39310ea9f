// What both tools make of a configuration's lines: the look before writing
// (is this file a configuration?) and the small rules of the fields both
// read.
#include "config_lines.h"

#include "file_identity.h"
#include "text.h"

// 1 when `lines`, from the start of a file, reads within its first
// OUTPUT_LOOK_LIMIT bytes as a configuration with at least one area: a line
// that reads_as_area_line takes for an AREA line. The bytes from the limit
// on are never looked at, those of a line across it included. No line ends
// the look before the limit: a configuration may open with any comment,
// Tolvane's header too.
static int holds_area_lines(LineReader* lines)
{
    char line[PREFS_LINE_SIZE];
    for (std::uint64_t start = 0; start < OUTPUT_LOOK_LIMIT; start = line_reader_offset(lines)) {
        if (file_read_line(lines, line, PREFS_LINE_SIZE) == 0)
            return 0;
        if (line_reader_offset(lines) > OUTPUT_LOOK_LIMIT)
            line[OUTPUT_LOOK_LIMIT - start] = '\0';
        if (reads_as_area_line(line))
            return 1;
    }
    return 0;
}

int reads_as_area_line_now(const char* line)
{
    std::int32_t position = 0;
    char token[FIELD_LIMIT];
    return match_keyword(line, &AREA_LINE_KEYWORD, KEYWORD_LIMIT, &position) >= 0
        && next_token(token, line, FIELD_LIMIT, &position);
}

int output_holds_configuration(const char* path)
{
    FileHandle file = open_regular_file(path);
    if (file == NULL)
        return 0;
    // A reader of its own: the run's reader holds the configuration's
    // first block, which a pipe cannot give again.
    LineReader lines;
    line_reader_start(&lines, file);
    const int holds = holds_area_lines(&lines);
    file_close(file);
    return holds;
}

void set_group(const char* line, std::int32_t* position, char* group)
{
    char token[FIELD_LIMIT];
    if (next_token(token, line, FIELD_LIMIT, position))
        *group = token[0];
}

int is_template_tag(const char* tag)
{
    // "DEFAULT" in any case, then the end of the tag or an underscore.
    return text_compare_prefix_nocase(tag, "DEFAULT", 7) == 0 && (tag[7] == '\0' || tag[7] == '_');
}

int group_selected(char group, const char* groups)
{
    return groups == NULL || char_in_set(static_cast<unsigned char>(group), groups);
}
