// Fuzzes Quillet's whole run (see whole_run.h for the input).
#include "quillet.h"

#include <string>

#include "fuzz_support.h"
#include "whole_run.h"

constexpr std::size_t MAX_FIELD = 99;
constexpr std::size_t MAX_AREA_LINE = 999;

// One line per area: a tag and its descriptions within the line's size, the
// tag alone with NODESC.
static void check_forwards(const OutputLines& lines, const ArgEntry* args)
{
    const std::size_t longest = args[3].value != 0 ? MAX_FIELD : MAX_AREA_LINE;
    for (const std::string& line : lines)
        FUZZ_CHECK(!line.empty() && line.size() <= longest);
    // An empty GROUP value selects no area.
    const char* groups = arg_text(args[2]);
    if (groups != NULL && groups[0] == '\0')
        FUZZ_CHECK(lines.empty());
}

static const ToolShape QUILLET = {
    run_quillet,
    QUILLET_TEMPLATE,
    "\nAvailable arguments:\n\nGROUP <string>\nNODESC\n\n",
    "No output forwards file specified\n",
    check_forwards,
    -1,
};

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    whole_run_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz_whole_run(&QUILLET, data, size);
}
