// What Tolvane reads of one area, and the rules that its default form and
// the reader forms both apply to it. This module owns:
// - the record of an AREA line's fields (AreaFields);
// - the kind of message base they name (BaseKind, base_kind);
// - an export entry's node, without the tosser's mark (entry_node);
// - which areas a run writes (area_filter), for the run's own pass and for
//   the pass that learns the selection ahead of it.
#ifndef TOLVANE_AREA_LINE_H
#define TOLVANE_AREA_LINE_H

#include <cstddef>
#include <cstdint>

#include "exporter.h"
#include "text.h"

// The fields of an AREA line, each read with FIELD_LIMIT, and the lengths
// of those its writers measure.
struct AreaFields {
    char tag[FIELD_LIMIT];
    char address[FIELD_LIMIT];  // the second field, the address a shortened entry is completed from
    char type[FIELD_LIMIT];
    char path[FIELD_LIMIT];
    std::size_t tag_length;
    std::size_t type_length;
    std::size_t path_length;
};

// The kinds of message base an area line can name, as the AREA line's type
// and path give them.
enum BaseKind : std::uint8_t {
    BASE_MSG,       // type MSG: a folder of *.MSG files
    BASE_JAM,       // type JAM
    BASE_SQUISH,    // type Squish
    BASE_OTHER,     // any other type, or no type before a path
    BASE_PASSTHRU,  // neither type nor path: the area passes through
    BASE_KINDS
};

// Whether the type, of `length` bytes, is the word `upper` (in upper case,
// `length` bytes) without ASCII case.
inline bool type_is(const AreaFields& area, const char* upper, std::size_t length)
{
    if (area.type_length != length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (ascii_upper(static_cast<unsigned char>(area.type[i])) != static_cast<unsigned char>(upper[i]))
            return false;
    }
    return true;
}

// The type is compared without ASCII case; every area line asks, so the few
// bytes are compared here rather than in a call.
inline BaseKind base_kind(const AreaFields& area)
{
    if (area.type_length == 0 && area.path[0] == '\0')
        return BASE_PASSTHRU;
    if (type_is(area, "MSG", 3))
        return BASE_MSG;
    if (type_is(area, "JAM", 3))
        return BASE_JAM;
    if (type_is(area, "SQUISH", 6))
        return BASE_SQUISH;
    return BASE_OTHER;
}

// An EXPORT line's entry as every form writes it: without the leading '!'
// or '%' that the tosser's configuration may mark it with. `*length` is the
// entry's length, and becomes the result's.
inline const char* entry_node(const char* entry, std::size_t* length)
{
    if (entry[0] == '!' || entry[0] == '%') {
        --*length;
        return entry + 1;
    }
    return entry;
}

// How an area fares with the run's filters: a template's tag is never
// written, and the GROUP option (`groups` not NULL) writes only the areas of
// its group letters (`group`, 0 for none).
enum AreaFilter : std::uint8_t { AREA_TEMPLATE, AREA_NOT_IN_GROUPS, AREA_WRITTEN };

inline AreaFilter area_filter(const char* tag, char group, const char* groups)
{
    if (is_template_tag(tag))
        return AREA_TEMPLATE;
    return group_selected(group, groups) ? AREA_WRITTEN : AREA_NOT_IN_GROUPS;
}

#endif
