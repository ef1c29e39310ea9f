// The forms of the forwards list that Quillet writes for one named reader of
// the list (--for NAME), beside its own default form. This module owns:
// - the table of readers, FORWARDS_FORMS: a row for each reader, saying how
//   long a line, a tag and a description text it reads right, which bytes
//   of a tag or a description it takes for something else, whether it reads
//   the list as UTF-8, what it shows for an area without a description, and
//   how it compares tags. The table is the whole difference between the
//   readers: one writer reads the row;
// - the names of those readers for the --for option (QUILLET_READERS), in
//   the table's order;
// - the writer of a form (ForwardsWriter): each area's line in its own
//   buffer, built beside the default form's, the tags written so far (to
//   leave out a second area of a tag), and one warning for each area or
//   description it leaves out of an area the run writes. Quillet reads the
//   configuration once, and whether an area is written is known only at its
//   end (its GROUP line may follow its DESCRIPTION lines): an area's
//   warnings are held until then, and said after the area's own.
//
// What every form leaves out: an area whose tag holds a blank or a tab,
// whose line the check before writing would take for an AREA line, or whose
// tag, folded as the reader folds it, is one written already. The default
// form is not written here, and a run without the option never calls into
// the writer.
#ifndef QUILLET_FORWARDS_FORMS_H
#define QUILLET_FORWARDS_FORMS_H

#include <cstddef>
#include <cstdint>

#include "exporter.h"
#include "reader_option.h"
#include "tag_set.h"

// Where the bytes of a rule stand to make a reader misread the field.
enum ByteWhere : std::uint8_t {
    BYTES_OPEN,  // the field opens with one (for descriptions: the first one written on the line)
    BYTES_HELD,  // the field holds one anywhere
    BYTES_END,   // a tag ends with one and nothing but white space follows it on the line: the
                 // reader cuts it off with the white space at the line's end
};

// A set of bytes a reader takes for something else, and what it does with
// them, as the warning says. A list of rules ends with one whose bytes are
// NULL.
struct ByteRule {
    ByteWhere where;
    const char* bytes;
    const char* reason;
};

// How a reader compares two tags.
enum TagFold : std::uint8_t {
    FOLD_ASCII,     // the ASCII letters without case, as stricmp does
    FOLD_JS_LOWER,  // the UTF-8 text by JavaScript's toLowerCase
};

struct ForwardsForm {
    std::uint16_t line_limit;   // the longest line it reads right, in bytes; 0: the default form's
    std::uint8_t tag_limit;     // the longest tag it keeps; 0: any Quillet writes
    std::uint8_t text_limit;    // the longest description text (the descriptions and the
                                // blanks between them) it keeps; 0: any that fits the line
    bool tag_opens_alnum;       // it passes over a line that opens with no ASCII letter or digit
    const ByteRule* tag_rules;
    const ByteRule* description_rules;
    bool utf8;                  // it reads the list as UTF-8 and splits at Unicode white space; a
                                // description text of white space alone is none to it
    bool tag_for_none;          // an area without a description is written with its tag as one
                                // (the reader would take the next line for it)
    TagFold fold;
};

// The readers --for names, ended by a row whose name is NULL, and their
// forms, row for row.
extern const ReaderName QUILLET_READERS[];
extern const ForwardsForm FORWARDS_FORMS[];

// The longest line a form writes, with its terminator: the default form's
// bound.
constexpr std::size_t FORWARDS_LINE_SIZE = 1000;

// The form's warnings one area may hold until its end: one for each
// description the form leaves out of those the default form writes, each of
// which takes a blank and a byte at least of the default form's line. So
// every warning an area can have is held.
constexpr std::size_t HELD_WARNINGS_MAX = FORWARDS_LINE_SIZE / 2;

// Room for one warning's text: the reader's name, a tag of at most 99 bytes,
// and the reason.
constexpr std::size_t FORWARDS_WARNING_SIZE = 320;

// A description left out of the pending area: its DESCRIPTION line, and why.
struct HeldWarning {
    std::uint32_t line;
    const char* reason;
};

// The writer of one run's form. A run holds one (it is some 540 KiB, with
// the tags written: static storage) and starts it with forwards_start_run.
struct ForwardsWriter {
    const ForwardsForm* form;
    const char* name;           // the reader's, as its warnings give it
    bool pending;               // an area is being built
    const char* dropped;        // why the pending area is left out, or NULL
    std::uint32_t area_line;    // the configuration line of the pending area's AREA line
    std::size_t tag_length;
    std::size_t descriptions;   // descriptions written on the pending line
    std::uint32_t held_count;   // held warnings of the pending area
    HeldWarning held[HELD_WARNINGS_MAX];
    char line_reason[48];       // the reasons with the form's own numbers
    char text_reason[64];
    char tag_reason[64];
    std::size_t length;
    char line[FORWARDS_LINE_SIZE];
    TagSet written;
};

// Starts the writer for the reader of QUILLET_READERS' row `reader`.
void forwards_start_run(ForwardsWriter* writer, int reader);

// Starts the area of the AREA line read last (the run's current line), whose
// tag of `tag_length` bytes (at least one) is `tag`. What the form leaves
// out is said when the area ends.
void forwards_start_area(ForwardsWriter* writer, const ExportRun* run, const char* tag, std::size_t tag_length);

// A description of the pending area, on the run's current line, that the
// default form writes (one it leaves out, the form leaves out too, and the
// default form's warning says so). Nothing when no area is pending.
void forwards_add_description(ForwardsWriter* writer, const ExportRun* run, const char* description,
                              std::size_t length);

// Ends the pending area: when `written` is nonzero (the run's filters let it
// through) its line goes to the output unless the form leaves it out, and
// what the form left out is said, in line order. No pending area: nothing.
void forwards_end_area(ForwardsWriter* writer, ExportRun* run, int written);

#endif
