// Fuzzes Tolvane's whole run against its plain reference (see whole_run.h
// for the input).
#include "tolvane.h"

#include "exporter.h"

#include "whole_run.h"

static const ToolShape TOLVANE = { run_tolvane, REFERENCE_TOLVANE, output_holds_configuration };

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    whole_run_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz_whole_run(&TOLVANE, data, size);
}
