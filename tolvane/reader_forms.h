// The forms of areas.bbs that Tolvane writes for one named reader of the file
// (--for NAME), beside its own default form. This module owns:
// - the table of readers, READER_FORMS: a row for each reader, saying how much
//   of a line it reads, which lines and fields it passes over or misreads, its
//   mark for each kind of message base, whether it reads the header, the
//   origin line and node entries (and whether it reads an entry against the
//   one before), how it takes a path with a blank and a missing path, how
//   long a tag it holds, and how its search for the origin line ends. The
//   table is the whole difference between the readers: one writer reads the
//   row;
// - the names of those readers for the --for option (TOLVANE_READERS), in
//   the table's order;
// - the writer of a form (FormWriter): each area's line in its own buffer,
//   the node entries completed (and written in full, or each after the
//   first in the shortest spelling a reader that reads shorthand reads back
//   the same), no line that the look before writing takes for a
//   configuration's AREA line, and one warning for each area or entry it
//   leaves out of an area the run writes (with the GROUP option it learns
//   which those are in a pass of its own).
//
// The default form is not written here, and a run without the option never
// calls into the writer.
#ifndef TOLVANE_READER_FORMS_H
#define TOLVANE_READER_FORMS_H

#include <cstddef>
#include <cstdint>

#include "exporter.h"
#include "reader_option.h"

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

// How a reader takes a field in double quotes.
enum QuoteRule : std::uint8_t {
    QUOTE_NONE,     // it does not: a path with a blank cannot be written
    QUOTE_PLAIN,    // up to the next double quote, no escape: a path cannot hold one
    QUOTE_ESCAPED,  // \" stands for a double quote inside: a path cannot end in a backslash
};

struct ReaderForm {
    bool header;                  // writes the two comment lines and the empty line at the top
    bool origin;                  // writes the origin line ("Default origin ! <sysop>")
    bool nodes;                   // reads the node entries after the tag, so they are written, in full
    bool reads_path;              // false: the first field is passed over, any word will do
    bool needs_node;              // an area without a node entry stops its whole reading
    std::uint16_t line_limit;     // the bytes of a line it reads; past them it reads a new line
    std::uint8_t tag_limit;       // the longest tag it holds, in bytes
    std::uint8_t first_field_min; // a line whose first field is shorter is passed over
    const char* marks[BASE_KINDS];  // written before the path; NULL: it has no such base.
                                    // For BASE_PASSTHRU the whole first field.
    bool passthru_expected;       // a pass-through area left out goes without a warning
    const char* splits;           // bytes that end a field, beside blank, tab, CR, VT and FF
    const char* line_starts;      // a path opening with one of these is passed over or misread
    const char* field_starts;     // a tag opening with one of these is misread
    const char* const* line_words;  // words (ended by NULL) that, opening a line, have it passed
                                    // over, compared without case; NULL for none
    bool boards;                  // a path that reads as a nonzero number is taken for a board
    QuoteRule quote;              // how it takes a quoted path
    const char* stand_in;         // the word written for a path it does not read (reads_path false)
    bool shorthand;               // it reads each node entry after the first against the one before,
                                  // so that entry is written in the shortest spelling it reads back
    const char* origin_stop;      // it takes each line with a '!' after its first byte for the origin
                                  // until one without: this one-word line, which it reads as no area,
                                  // goes before a first area line with such a '!'. NULL: it takes
                                  // one origin line
};

// The readers --for names, ended by a row whose name is NULL, and their
// forms, row for row.
extern const ReaderName TOLVANE_READERS[];
extern const ReaderForm READER_FORMS[];

// The room for the longest line a form writes, its terminator included: the
// longest line a reader of node entries reads (32 KiB, fidogate's buffer),
// past which an entry is left out.
constexpr std::size_t FORM_LINE_SIZE = 32768;

// The areas whose selection by the GROUP option a writer learns before the
// areas are written; past them every area counts as selected.
constexpr std::uint32_t LEARNED_AREAS_MAX = 1u << 18;

// Room for one warning's text: the names, an entry and a tag of at most 99
// bytes each, and the reason.
constexpr std::size_t WARNING_TEXT_SIZE = 384;

// A FidoNet address; a point of 0 is none.
struct NodeAddress {
    std::uint32_t zone, net, node, point;
};

// The writer of one run's form: the pending area's line and what it knows
// of the area. A run holds one and starts it with form_start_run.
struct FormWriter {
    const ReaderForm* form;
    const char* name;         // the reader's, as its warnings give it
    bool pending;             // an area line is being built
    bool dropped;             // the pending area is left out
    bool said;                // the pending area is written if it is not left out, so warnings are said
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
    std::size_t length;
    char line[FORM_LINE_SIZE];
};

// Starts the writer for the reader of TOLVANE_READERS' row `reader`.
void form_start_run(FormWriter* writer, int reader);

// With the GROUP option (`groups` not NULL), reads the configuration from its
// start for the AREA and GROUP lines alone and learns which areas the option
// selects, so that a left-out area or entry is said as it is met, and only
// for an area the run writes. Leaves the configuration to be rewound: returns
// 0 when it could not be rewound for this pass, and nothing is learned.
int form_learn_selection(FormWriter* writer, ExportRun* run, const char* groups);

// Starts the area of the AREA line read last (the run's current line),
// ending nothing: form_end_area ends the one before. `may_be_written` is 0
// for an area the run leaves out whatever the form (a template's tag).
// `address` is the AREA line's second field, from which the first shortened
// node entry is completed. What the form leaves out of the area is said on
// standard error at once when the area is one the run writes.
void form_start_area(FormWriter* writer, const ExportRun* run, int may_be_written, const char* tag,
                     std::size_t tag_length, const char* address, const char* type, std::size_t type_length,
                     const char* path);

// One entry of an EXPORT line (as the configuration gives it: a leading '!'
// or '%' is dropped here, as the default form drops it), on the run's current
// line; an entry left out is said at once. Nothing for a form that reads no
// nodes, or when no area is pending or it is left out.
void form_add_entry(FormWriter* writer, const ExportRun* run, const char* entry);

// Ends the pending area: when `written` is nonzero (the run's filters let it
// through) its line goes to the output unless the form leaves it out (for a
// form that needs a node entry, an area with none is left out here, and
// said), after the row's origin_stop line where the reader would take it
// for the origin. No pending area: nothing.
void form_end_area(FormWriter* writer, ExportRun* run, int written);

// Reads a FidoNet address in the shorthand of node lists ("2:5020/1",
// "5020/1", "1", ".1", with ".point" after any of the first three), the
// parts it lacks taken from `*base` when `has_base` is nonzero. Each number
// has 1 to 5 digits and is at most 65535. Returns 1 and fills `*address`;
// 0 when `text` is no address (`*needs_base` then says whether it is a
// shortened one that lacked a base, `*address` is untouched).
int read_node_address(const char* text, const NodeAddress* base, int has_base, NodeAddress* address,
                      int* needs_base);

#endif
