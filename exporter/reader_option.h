// The --for option both tools take: the one reader of the output a run
// writes that reader's form for. This module owns the option's parse and its
// messages ("No reader given after --for", "Unknown reader ..."). Each tool
// owns its table of readers (ReaderName rows, which --help lists) and, in
// the same order, its own table of forms.
#ifndef EXPORTER_READER_OPTION_H
#define EXPORTER_READER_OPTION_H

struct ExportTool;

// One reader a tool writes a form for. A table of them ends with a row whose
// name is NULL.
struct ReaderName {
    const char* name;  // as given to --for, in lower case
    const char* help;  // what the form is for, the half-line --help gives
};

// The reader of a run without the option: the tool's default form.
constexpr int NO_READER = -1;

// The most arguments a run with --for keeps beside it (argv[0] included):
// far more than a template takes.
constexpr int READER_ARGS_MAX = 64;

// The arguments of a run once --for is taken out: `argv` points into the
// process arguments when the option is absent, else into `kept`.
struct ReaderArgs {
    int reader;  // the row of the tool's readers named, or NO_READER
    int argc;
    const char* const* argv;
    const char* kept[READER_ARGS_MAX];
};

// Takes "--for NAME" or "--for=NAME" out of argv[1] .. argv[argc - 1],
// wherever it stands (the last one given decides), NAME one of the tool's
// readers, and fills `*args` with the reader's row and the other arguments,
// argv[0] first. Returns 1, or 0 after printing "No reader given after
// --for\n" or "Unknown reader NAME: use a, b or c\n" (the tool's readers in
// their order), or "Too many arguments\n" past READER_ARGS_MAX, on standard
// output and the usage hint on standard error: the run then ends with
// status 10 before it opens anything. `args` must not be moved while its
// argv is in use.
int take_reader_option(const ExportTool* tool, int argc, const char* const* argv, ReaderArgs* args);

#endif
