// The --for option's parse and its messages, for either tool's readers.
#include "reader_option.h"

#include <cstdio>
#include <cstring>

#include "diagnostics.h"
#include "exporter.h"
#include "text.h"

// The row of `readers` named `name` (compared without case), or NO_READER.
static int find_reader(const ReaderName* readers, const char* name)
{
    for (int row = 0; readers[row].name != NULL; ++row) {
        if (text_equal_nocase(readers[row].name, name))
            return row;
    }
    return NO_READER;
}

// Prints the message on standard output and the hint on standard error, and returns 0 so that
// take_reader_option can hand it straight back.
static int unknown_reader(const ExportTool* tool, const char* name)
{
    const ReaderName* readers = tool->readers;
    std::printf("Unknown reader %s: use ", name);
    for (int row = 0; readers[row].name != NULL; ++row) {
        // The look at row + 1 stays inside the table because the row with the NULL name ends it;
        // names a, b, c come out as "a, b or c".
        const char* before = row == 0 ? "" : readers[row + 1].name == NULL ? " or " : ", ";
        std::printf("%s%s", before, readers[row].name);
    }
    std::printf("\n");
    print_usage_hint(tool);
    return 0;
}

int take_reader_option(const ExportTool* tool, int argc, const char* const* argv, ReaderArgs* args)
{
    static const char OPTION[] = "--for";
    constexpr std::size_t OPTION_LENGTH = sizeof OPTION - 1;
    args->reader = NO_READER;
    args->argc = argc;
    args->argv = argv;
    bool given = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        const char* name = NULL;
        if (i > 0 && std::strncmp(arg, OPTION, OPTION_LENGTH) == 0) {
            // A longer word such as "--forx" matches the prefix but has neither end nor '=' here,
            // so it is kept as an ordinary argument.
            if (arg[OPTION_LENGTH] == '\0') {
                name = i + 1 < argc ? argv[++i] : "";
            } else if (arg[OPTION_LENGTH] == '=') {
                name = arg + OPTION_LENGTH + 1;
            }
        }
        if (name == NULL) {
            // Counting goes on past the room without storing, since too many arguments matter only
            // if the option turns up, perhaps later.
            if (kept < READER_ARGS_MAX)
                args->kept[kept] = arg;
            ++kept;
            continue;
        }
        if (name[0] == '\0') {
            std::printf("No reader given after --for\n");
            print_usage_hint(tool);
            return 0;
        }
        // Each name is looked up as it comes, so an unknown one ends the run even when a later
        // --for names a known reader.
        args->reader = find_reader(tool->readers, name);
        if (args->reader == NO_READER)
            return unknown_reader(tool, name);
        given = true;
    }
    if (!given)
        return 1;
    if (kept > READER_ARGS_MAX) {
        std::printf("Too many arguments\n");
        print_usage_hint(tool);
        return 0;
    }
    args->argc = kept;
    args->argv = args->kept;
    return 1;
}
