# Measuring the tools: the configuration generator (always built, so a test
# can check it) and, with TOOLS_BENCH, the Google Benchmark program for the
# line reader and the tokenizer. bench/run_bench.sh turns TOOLS_BENCH on.
option(TOOLS_BENCH "Build the Google Benchmark program (needs libbenchmark-dev)" OFF)

add_library(prefs_generator STATIC bench/prefs_generator.cpp)
target_include_directories(prefs_generator PUBLIC bench)
target_link_libraries(prefs_generator PUBLIC support)

add_executable(make_prefs bench/make_prefs.cpp)
target_link_libraries(make_prefs PRIVATE prefs_generator)

if(TOOLS_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(parse_bench bench/parse_bench.cpp)
  target_link_libraries(parse_bench PRIVATE prefs_generator benchmark::benchmark)
endif()

# The generator's bytes and both tools' outputs for a generated hub.
if(TOOLS_TESTS)
  add_test(NAME generated.configuration
    COMMAND "${BASH_PROGRAM}" "${CMAKE_CURRENT_SOURCE_DIR}/tests/generated_configuration.sh"
            "$<TARGET_FILE:make_prefs>" "$<TARGET_FILE:tolvane>" "$<TARGET_FILE:quillet>"
            ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()
