// The forms of areas.bbs that Tolvane writes for one named reader of the file
// (--for NAME), beside its own default form. This module owns:
// - the table of readers, READER_FORMS: a row for each reader, saying how much
//   of a line it reads, which lines and fields it passes over or misreads, its
//   mark for each kind of message base, whether it reads the header, the
//   origin line and node entries (and whether it reads an entry against the
//   one before), how it takes a path with a blank and a missing path, how
//   long a tag it holds, how its search for the origin line ends, which line
//   starts it passes over, the internal code it must be able to make of a
//   tag, and whether a later area of a tag overwrites the earlier. The table
//   is the whole difference between the readers: one writer reads the row
//   (form_writer.h);
// - the names of those readers for the --for option (TOLVANE_READERS), in
//   the table's order;
// - the room of a form's line (READER_FORM_LINE_SIZE), which every row fits.
#ifndef TOLVANE_READER_FORMS_H
#define TOLVANE_READER_FORMS_H

#include <cstddef>
#include <cstdint>

#include "area_line.h"
#include "reader_option.h"

// How a reader takes a field in double quotes.
enum QuoteRule : std::uint8_t {
    QUOTE_NONE,     // it does not: a path with a blank cannot be written
    QUOTE_PLAIN,    // up to the next double quote, no escape: a path cannot hold one
    QUOTE_ESCAPED,  // \" stands for a double quote inside: a path cannot end in a backslash
};

// The internal code a reader makes of a tag, without which it takes no
// area: the tag in upper case without the bytes up to the blank, those from
// 0x80 and `drops`; when more than `limit` bytes are left, only the ASCII
// letters and digits among them; then `limit` bytes. An area whose code is
// empty is passed over, and so is one whose short name is: the first
// `name_limit` bytes of the tag, each '_' read as a blank, trailing blanks
// cut.
struct CodeRule {
    std::uint8_t limit;
    const char* drops;
    std::uint8_t name_limit;
};

struct ReaderForm {
    bool header;                  // writes the two comment lines and the empty line at the top
    bool origin;                  // writes the origin line ("Default origin ! <sysop>")
    bool nodes;                   // reads the node entries after the tag, so they are written, in full
    bool reads_path;              // false: the first field is passed over, any word will do
    bool needs_node;              // an area without a node entry stops its whole reading
    std::uint16_t line_limit;     // the bytes of a line it reads; past them it reads a new line.
                                  // 0: a line of any length (a reader of no node entries)
    std::uint8_t tag_limit;       // the longest tag it holds, in bytes
    std::uint8_t first_field_min; // a line whose first field is shorter is passed over
    const char* marks[BASE_KINDS];  // written before the path; NULL: it has no such base. For
                                    // BASE_PASSTHRU the whole first field, and NULL: the reader
                                    // has no pass-through areas, whose sysop leaves them out
                                    // knowingly, so without a warning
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
    bool alnum_lines;             // it passes over a line whose first byte is no ASCII letter or digit
    bool unique_tags;             // a later area of a tag written before, compared without ASCII case,
                                  // overwrites that one: left out
    const CodeRule* code;         // the internal code it makes of a tag; NULL: none
};

// The readers --for names, ended by a row whose name is NULL, and their
// forms, row for row.
extern const ReaderName TOLVANE_READERS[];
extern const ReaderForm READER_FORMS[];

// The room of a form's line, its terminator included: the longest line a
// reader of node entries reads (32 KiB, fidogate's buffer), past which an
// entry is left out. The default form's lines keep their own, shorter
// bound (tolvane.cpp).
constexpr std::size_t READER_FORM_LINE_SIZE = 32768;

#endif
