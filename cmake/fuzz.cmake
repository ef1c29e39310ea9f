# Fuzz targets for libFuzzer: the tokenizer, the line reader, the argument
# parser and each tool's whole run. Every target checks its invariants
# itself, so any crash the fuzzer reports is a fault of the code under test.
# tests/run_fuzz.sh builds them (the `fuzz` preset) and runs each briefly.

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "TOOLS_FUZZ needs clang (libFuzzer); configure with the fuzz preset")
endif()

# The code under test is instrumented for coverage and sanitized; only the
# targets themselves link libFuzzer's main.
set(FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
  -fno-omit-frame-pointer)
target_compile_options(tools_flags INTERFACE ${FUZZ_FLAGS})
target_link_options(tools_flags INTERFACE -fsanitize=address,undefined)

# The plain references (reference_*) share no code with the tools; the
# version they expect comes from the one place it is written.
add_library(fuzz_support STATIC fuzz/fuzz_support.cpp fuzz/reference_tokens.cpp fuzz/reference_run.cpp
  fuzz/whole_run.cpp)
target_include_directories(fuzz_support PUBLIC fuzz)
target_link_libraries(fuzz_support PUBLIC support)
target_compile_definitions(fuzz_support PRIVATE TOOLS_VERSION="${PROJECT_VERSION}")

function(add_fuzz_target name)
  add_executable(${name} fuzz/${name}.cpp)
  target_link_libraries(${name} PRIVATE fuzz_support ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

add_fuzz_target(next_token_fuzz)
add_fuzz_target(read_line_fuzz)
add_fuzz_target(parse_args_fuzz)
add_fuzz_target(tolvane_fuzz tolvane_run)
add_fuzz_target(quillet_fuzz quillet_run)
