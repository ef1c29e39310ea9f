// The warnings on a configuration, "<tool>:<path>:<line>: warning: ...",
// each in the form diagnostics.h gives them. This module owns:
// - the one warning a line gets at most in a pass (warn_current), and the
//   warnings that lines of every keyword share: too long, before any AREA
//   line, a field cut or a backslash dropped (their checks inline, for every
//   line asks and most lines have none);
// - the byte-order mark that hides line 1's keyword, a keyword's slip
//   (read_keyword_line_naming_slips), the warnings on the whole file;
// - what a pass keeps of its areas for those (AreaPass): whether it met an
//   AREA line, the current area's group letter (set_area_group), the areas
//   counted for the whole file's warning.
#ifndef EXPORTER_WARNINGS_H
#define EXPORTER_WARNINGS_H

#include <cstdint>

#include "config_lines.h"
#include "diagnostics.h"
#include "exporter.h"
#include "tokens.h"

// The physical line number (from 1) of the configuration line read last.
std::uint32_t current_line(const ExportRun* run);

// warn_line for the line read last, unless that line had its warning in this
// pass already: a line gets at most one, whichever of its chunks is read.
void warn_current(ExportRun* run, const char* text);

// The warnings that lines of every keyword share, each a line's first when
// it applies, in this order: the line read last is longer than a line holds
// (a chunk of it opened with the keyword), or it comes before the first
// AREA line (for a keyword that belongs to an area: `keyword` names it;
// NULL for one that does not); else, from the notes of the fields read, a
// field cut at its limit, a single backslash dropped. Each returns 1 when
// it applied, so that the line's other warnings are not looked for.
// (The checks are inline, their warnings not: most lines have none.)
void warn_overlong_now(ExportRun* run);
void warn_before_area_now(ExportRun* run, const char* keyword);
void warn_field_notes_now(ExportRun* run, std::uint8_t notes);

inline int warn_overlong_line(ExportRun* run)
{
    if (!run->lines.overlong)
        return 0;
    warn_overlong_now(run);
    return 1;
}

inline int warn_before_area(ExportRun* run, int seen_area, const char* keyword)
{
    if (seen_area || keyword == NULL)
        return 0;
    warn_before_area_now(run, keyword);
    return 1;
}

inline int warn_field_notes(ExportRun* run, std::uint8_t notes)
{
    if (notes == 0)
        return 0;
    warn_field_notes_now(run, notes);
    return 1;
}

// At the start of a pass: when the configuration begins with the UTF-8
// byte-order mark and its first line, read without the mark, opens with one
// of `keywords`, warns on line 1 that the mark hides that keyword (the
// line's warning in this pass). `line` is a scratch buffer of
// PREFS_LINE_SIZE bytes.
void warn_byte_order_mark(ExportRun* run, const Keywords* keywords, char* line);

// Warns of the line read last, `line`, when its keyword is a slip of one of
// `slips`' words: "EXPROT is not a keyword these tools read: did you mean
// EXPORT?" (warn_current), the last warning a line can have.
void warn_slip(ExportRun* run, const char* line, const SlipWords* slips);

// read_keyword_line for a pass that names slips, with `keywords` made by
// make_keywords_naming_slips: up to the next line whose keyword is one of
// `keywords`, with warn_slip for each line before it that
// file_read_wanted_line reads for a slip. The other lines are passed over in
// the reader's block as read_keyword_line passes them, known by their first
// bytes (slip_may_open).
inline int read_keyword_line_naming_slips(ExportRun* run, char* line, const Keywords* keywords, std::int32_t* position)
{
    for (;;) {
        if (file_read_wanted_line(&run->lines, line, PREFS_LINE_SIZE, keywords->sieve, keywords->slips) == 0)
            return END_OF_LINES;
        *position = 0;
        int index = match_keyword(line, keywords, KEYWORD_LIMIT, position);
        if (index >= 0)
            return index;
        warn_slip(run, line, keywords->slips);
    }
}

// What a pass over the areas keeps of them, the same in both tools: whether
// it has met an AREA line, the current area's group letter (0 for none),
// and, for the warnings on the whole file, the areas whose tag the tool's
// tag filters let through and, of those, the areas the GROUP option lets
// through (every one without it).
// The two counts stand apart: side by side, GCC adds both in one vector
// step, two instructions more an area than two adds (Tolvane, 500,000
// areas: 1.0 M instructions).
struct AreaPass {
    std::uint32_t areas_past_tag_filters;
    bool seen_area;
    char group;
    std::uint32_t areas_selected;
};

// A pass's start, as a fresh process has it.
inline void area_pass_start(AreaPass* pass)
{
    pass->seen_area = false;
    pass->group = 0;
    pass->areas_past_tag_filters = 0;
    pass->areas_selected = 0;
}

// An AREA line opens an area: it has no group letter yet.
inline void area_pass_open_area(AreaPass* pass)
{
    pass->seen_area = true;
    pass->group = 0;
}

// A GROUP line, `line` with `*position` past its keyword: its value is the
// current area's group letter; a line too long or before any AREA line is
// warned of.
inline void set_area_group(ExportRun* run, AreaPass* pass, const char* line, std::int32_t* position)
{
    if (!warn_overlong_line(run))
        warn_before_area(run, pass->seen_area, "GROUP");
    set_group(line, position, &pass->group);
}

// The warnings on the whole configuration once it is read to its end:
// "<tool>:<path>: warning: no AREA line in this file" when the pass met no
// AREA line; "<tool>: warning: GROUP <letters> selects none of the <N>
// areas" when `groups` was given and turned away every one of the pass's
// areas past the tag filters (and there was at least one). Nothing after a
// read failure.
void warn_whole_file(const ExportRun* run, const AreaPass* pass, const char* groups);

#endif
