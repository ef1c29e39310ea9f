// The writer of the form of areas.bbs that one reader named by --for reads
// right (its row of READER_FORMS). This module owns the run's one writer:
// - each area's line in a buffer of its own, the node entries completed (and
//   written in full, or each after the first in the shortest spelling a
//   reader that reads shorthand reads back the same);
// - no line that the look before writing takes for a configuration's AREA
//   line;
// - one warning for each area or entry it leaves out of an area the run
//   writes (with the GROUP option it learns which those are in a pass of its
//   own, before the run's);
// - the set of the tags it has written, for a reader that takes a second
//   area of a tag for the first.
//
// The default form is not written here, and a run without the option never
// calls into the writer.
#ifndef TOLVANE_FORM_WRITER_H
#define TOLVANE_FORM_WRITER_H

#include <cstddef>

#include "area_line.h"
#include "exporter.h"
#include "reader_forms.h"

// Starts the writer for the reader of TOLVANE_READERS' row `reader` and
// returns its form; NULL for NO_READER, the default form.
const ReaderForm* form_start_run(int reader);

// With the GROUP option's letters `groups` (not NULL), reads the
// configuration from its start for the AREA and GROUP lines alone and learns
// which areas the run writes (area_filter, as the run's own pass applies it
// at each area's end), so that what the form leaves out is said as it is
// met, and only for an area the run writes. Leaves the configuration to be
// rewound: returns 0 when it could not be rewound for this pass, and
// nothing is learned.
int form_learn_selection(ExportRun* run, const char* groups);

// Starts the area of the AREA line read last (the run's current line), whose
// fields are `area`, ending nothing: form_end_area ends the one before. The
// first shortened node entry is completed from the area's address. What the
// form leaves out of the area is said on standard error at once when the
// area is one the run writes.
void form_start_area(const ExportRun* run, const AreaFields& area);

// One entry of an EXPORT line, `length` bytes, as the configuration gives it
// (entry_node drops its mark), on the run's current line; an entry left out is said at
// once. Nothing for a form that reads no nodes, or when no area is pending
// or it is left out.
void form_add_entry(const ExportRun* run, const char* entry, std::size_t length);

// Ends the pending area: when `written` is nonzero (the run's filters let it
// through) its line goes to the output unless the form leaves it out (for a
// form that needs a node entry, an area with none is left out here, and
// said; so is, for a form that keeps tags unique, an area whose tag it has
// written before), after the row's origin_stop line where the reader would
// take it for the origin. No pending area: nothing.
void form_end_area(ExportRun* run, int written);

#endif
