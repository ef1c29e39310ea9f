// The warnings on a configuration: their texts, the one a line a pass, and
// the warnings that only the whole file or its first bytes can tell.
#include "warnings.h"

#include <cstdio>
#include <cstring>

std::uint32_t current_line(const ExportRun* run)
{
    return run->lines.line;
}

void warn_current(ExportRun* run, const char* text)
{
    const std::uint32_t line = current_line(run);
    if (line == run->warned_line)
        return;
    run->warned_line = line;
    warn_line(run, line, text);
}

void warn_overlong_now(ExportRun* run)
{
    warn_current(run, "line longer than 3999 bytes: the rest is read as a line of its own");
}

void warn_before_area_now(ExportRun* run, const char* keyword)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s line before any AREA line is ignored", keyword);
    warn_current(run, text);
}

void warn_field_notes_now(ExportRun* run, std::uint8_t notes)
{
    if ((notes & TOKEN_CUT) != 0)
        warn_current(run, "a field longer than 99 bytes is cut after 99");
    else
        warn_current(run, "a single backslash is dropped: write \\\\ for each backslash in this file");
}

void warn_byte_order_mark(ExportRun* run, const Keywords* keywords, char* line)
{
    LineReader* lines = &run->lines;
    if (line_reader_peek(lines) != 0xEF || lines->end - lines->start < 3)
        return;
    const char* from = lines->block + lines->start;
    if (from[1] != '\xBB' || from[2] != '\xBF')
        return;
    // Line 1 as the reader would give it without the mark: the whole file
    // up to a line's room lies in the reader's first block.
    from += 3;
    constexpr std::size_t ROOM = PREFS_LINE_SIZE - 1;
    std::size_t count = lines->end - lines->start - 3;
    if (count > ROOM)
        count = ROOM;
    // The line's end, a LF or a CR LF, ends a keyword alike.
    const char* lf = static_cast<const char*>(std::memchr(from, '\n', count));
    if (lf != NULL) {
        count = static_cast<std::size_t>(lf - from);
        if (count > 0 && from[count - 1] == '\r')
            --count;
    }
    std::memcpy(line, from, count);
    line[count] = '\0';
    std::int32_t position = 0;
    if (match_keyword(line, keywords, KEYWORD_LIMIT, &position) < 0)
        return;
    warn_line(run, 1, "the file begins with a UTF-8 byte-order mark, so the keyword of line 1 is not read");
    run->warned_line = 1;
}

void warn_slip(ExportRun* run, const char* line, const SlipWords* slips)
{
    char keyword[SLIP_TOKEN_SIZE];
    const int word = match_slip(line, slips, KEYWORD_LIMIT, keyword);
    if (word < 0)
        return;
    char text[2 * SLIP_TOKEN_SIZE + 64];
    std::snprintf(text, sizeof text, "%s is not a keyword these tools read: did you mean %s?", keyword,
                  slips->words[word]);
    warn_current(run, text);
}

void warn_whole_file(const ExportRun* run, const AreaPass* pass, const char* groups)
{
    if (file_failed(run->prefs))
        return;
    if (!pass->seen_area) {
        add_diagnostic_text(run->tool->command);
        add_diagnostic_text(":");
        add_diagnostic_shown_text(run->prefs_path);
        add_diagnostic_text(": warning: no AREA line in this file\n");
    }
    if (groups != NULL && pass->areas_past_tag_filters != 0 && pass->areas_selected == 0) {
        add_diagnostic_text(run->tool->command);
        add_diagnostic_text(": warning: GROUP ");
        add_diagnostic_shown_text(groups);
        add_diagnostic_text(" selects none of the ");
        add_diagnostic_number(pass->areas_past_tag_filters);
        add_diagnostic_text(" areas\n");
    }
}
