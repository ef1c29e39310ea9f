// The table of the readers Tolvane writes a form of areas.bbs for, and the
// checks that hold its rows to what the writer of a form counts on.
#include "reader_forms.h"

#include <cstddef>

// The lines that make a reader pass a line over, for the one reader that has
// such words.
static const char* const GOLDED_LINE_WORDS[] = { "P ", "PASSTHRU", NULL };

// The internal code of a sub-board that the BBS's configuration program
// makes of the tag, and the sub-board's short name.
static const CodeRule SCFG_CODE = { 16, "*?.\\/|<>:\";,%", 25 };

// What that program reads of a line, and the longest tag it keeps as one.
constexpr std::size_t SCFG_LINE_LIMIT = 255;
constexpr std::uint8_t SCFG_TAG_LIMIT = 60;

// Where each row comes from is written in the developers' notes; a cell that
// differs from what a reader's documentation says follows its parsing code.
const ReaderName TOLVANE_READERS[] = {
    { "golded", "GoldED+, the mail editor" },
    { "msged", "msged, the mail editor" },
    { "gossiped", "gossiped, the mail editor" },
    { "fidogate", "FIDOGATE, the gateway to news and mail" },
    { "enigma", "ENiGMA's import of areas (oputil)" },
    { "squish", "Squish, the tosser" },
    { "scfg", "Synchronet's SCFG, its import of areas into sub-boards" },
    { NULL, NULL },
};

constexpr ReaderForm READER_FORMS[] = {
    // header, origin, nodes, reads_path, needs_node, line_limit, tag_limit, first_field_min,
    // marks { MSG, JAM, Squish, other, pass-through },
    // splits, line_starts, field_starts, line_words, boards, quote, stand_in, shorthand, origin_stop,
    // alnum_lines, unique_tags, code
    // golded
    { true, true, false, true, false, 254, 80, 1,
      { "", "!", "$", NULL, NULL },
      ";", ";%-#@$!", "", GOLDED_LINE_WORDS, true, QUOTE_NONE, NULL, false, "(areas)",
      false, false, NULL },
    // msged
    { true, true, false, true, false, 1023, 99, 1,
      { "", "!", "$", NULL, NULL },
      ",", ";-#$!", ";\"", NULL, true, QUOTE_PLAIN, NULL, false, NULL,
      false, false, NULL },
    // gossiped
    { true, false, false, true, false, 0, 99, 3,
      { "", "!", "$", NULL, NULL },
      "\"'", ";$!", "", NULL, false, QUOTE_NONE, NULL, false, NULL,
      false, false, NULL },
    // fidogate
    { false, true, true, true, false, 32767, 99, 1,
      { "", "", "", "", "#passthru" },
      "", "#", "\"", NULL, false, QUOTE_ESCAPED, NULL, true, NULL,
      false, false, NULL },
    // enigma
    { false, false, true, false, true, 32767, 99, 1,
      { "", "!", "$", "", "#passthru" },
      "", "", "", NULL, false, QUOTE_NONE, "-", false, NULL,
      false, false, NULL },
    // squish
    { true, true, true, true, false, 4094, 99, 1,
      { "", NULL, "$", NULL, "#passthru" },
      ";", ";$#", "", NULL, false, QUOTE_NONE, NULL, true, NULL,
      false, false, NULL },
    // scfg
    { true, false, false, false, false, SCFG_LINE_LIMIT, SCFG_TAG_LIMIT, 1,
      { "MSG:", "JAM:", "Squish:", "other:", "passthru" },
      "\xFF", "", "", NULL, false, QUOTE_NONE, "nopath", false, NULL,
      true, true, &SCFG_CODE },
    // the end
    { false, false, false, false, false, 0, 0, 0, { NULL, NULL, NULL, NULL, NULL },
      NULL, NULL, NULL, NULL, false, QUOTE_NONE, NULL, false, NULL, false, false, NULL },
};

static_assert(sizeof READER_FORMS / sizeof READER_FORMS[0] == sizeof TOLVANE_READERS / sizeof TOLVANE_READERS[0],
              "a form for each reader, row for row");

// A form without node entries writes a mark, "./" before a path that needs
// it, a path that may be quoted, a blank and a tag: within every such
// reader's line.
static_assert(1 + 2 + 2 + (FIELD_LIMIT - 1) + 1 + (FIELD_LIMIT - 1) < 254, "an editor's line fits what it reads");

// The longest line of the scfg form: its longest mark, a path, a blank and a
// tag (the stand-in and the pass-through mark are shorter than a mark and a
// path), read whole.
static_assert(sizeof "Squish:" - 1 + (FIELD_LIMIT - 1) + 1 + SCFG_TAG_LIMIT <= SCFG_LINE_LIMIT,
              "an scfg line fits what it reads");

// The rows of readers, the terminator not counted.
constexpr std::size_t FORM_ROWS = sizeof READER_FORMS / sizeof READER_FORMS[0] - 1;

// Every row that reads node entries bounds its line within the writer's
// room (an entry is left out at the row's own bound, never at the room's).
static constexpr bool node_lines_fit_the_room()
{
    for (std::size_t i = 0; i < FORM_ROWS; ++i) {
        const ReaderForm& row = READER_FORMS[i];
        if (row.nodes && (row.line_limit == 0 || row.line_limit >= READER_FORM_LINE_SIZE))
            return false;
    }
    return true;
}
static_assert(node_lines_fit_the_room(), "a node reader's line fits the writer's room");

// Every reader reads a Squish base, so no area is left out for that.
static constexpr bool squish_bases_read()
{
    for (std::size_t i = 0; i < FORM_ROWS; ++i) {
        if (READER_FORMS[i].marks[BASE_SQUISH] == NULL)
            return false;
    }
    return true;
}
static_assert(squish_bases_read(), "every reader reads a Squish base");
