// Fuzzes Quillet's whole run against its plain reference (see whole_run.h
// for the input).
#include "quillet.h"

#include "exporter.h"

#include "whole_run.h"

static const ToolShape QUILLET = { run_quillet, REFERENCE_QUILLET, output_holds_configuration };

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    whole_run_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz_whole_run(&QUILLET, data, size);
}
