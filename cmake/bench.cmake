# Measuring the tools: the configuration generator and, with TOOLS_BENCH, the
# Google Benchmark program for the line reader and the tokenizer. The
# generator is built only when it is wanted: for the benchmarks
# (bench/run_bench.sh and bench/compare_builds.sh turn TOOLS_BENCH on), or for
# the test that checks its bytes and both tools on a generated hub. A build of
# just the tools (TOOLS_TESTS and TOOLS_BENCH off) builds neither.
option(TOOLS_BENCH "Build the configuration generator and the benchmark program (needs libbenchmark-dev)" OFF)

if(TOOLS_BENCH OR TOOLS_TESTS)
  add_library(prefs_generator STATIC bench/prefs_generator.cpp)
  target_include_directories(prefs_generator PUBLIC bench)
  target_link_libraries(prefs_generator PUBLIC support)

  add_executable(make_prefs bench/make_prefs.cpp)
  target_link_libraries(make_prefs PRIVATE prefs_generator)
endif()

if(TOOLS_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(parse_bench bench/parse_bench.cpp)
  target_link_libraries(parse_bench PRIVATE prefs_generator benchmark::benchmark)
endif()

# The generator's bytes and both tools' outputs for a generated hub, all
# three programs run as every other test runs them (valgrind, Wine).
if(TOOLS_TESTS)
  add_test(NAME generated.configuration
    COMMAND "${BASH_PROGRAM}" "${CMAKE_CURRENT_SOURCE_DIR}/tests/generated_configuration.sh"
            "$<TARGET_FILE:make_prefs>" "$<TARGET_FILE:tolvane>" "$<TARGET_FILE:quillet>"
            ${TOOLS_TEST_WRAPPER})
endif()
