# Unit tests (GoogleTest) and end-to-end cases (the real binaries on small
# configurations, compared byte for byte).

# GoogleTest is built from its sources where the system ships them, so that a
# cross build gets a GoogleTest for its own target; else the installed one.
set(GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources")
if(EXISTS "${GTEST_SOURCE_DIR}/CMakeLists.txt")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  # GoogleTest's build looks for Python for its own tests, which are not
  # built here; the look printed "Could NOT find Python" where none is
  # installed, for nothing.
  set(CMAKE_DISABLE_FIND_PACKAGE_Python TRUE)
  set(CMAKE_DISABLE_FIND_PACKAGE_PythonInterp TRUE)
  add_subdirectory("${GTEST_SOURCE_DIR}" googletest EXCLUDE_FROM_ALL)
  unset(CMAKE_DISABLE_FIND_PACKAGE_Python)
  unset(CMAKE_DISABLE_FIND_PACKAGE_PythonInterp)
  if(TOOLS_SANITIZE)
    target_compile_options(gtest PRIVATE ${SANITIZE_FLAGS})
    target_compile_options(gtest_main PRIVATE ${SANITIZE_FLAGS})
  endif()
  set(GTEST_LIBS gtest_main gtest)
else()
  find_package(GTest REQUIRED)
  set(GTEST_LIBS GTest::gtest_main GTest::gtest)
endif()

# TOOLS_TEST_WRAPPER runs the unit tests and each tool of the end-to-end
# cases (valgrind, say); by default the cross build's emulator.
set(TOOLS_TEST_WRAPPER "${CMAKE_CROSSCOMPILING_EMULATOR}" CACHE STRING
  "Command (a list) that runs the test programs and the tools under test")

add_executable(unit_tests
  exporter/exporter_test.cpp
  exporter/reader_option_test.cpp
  support/tag_set_test.cpp
  support/command_line_test.cpp
  support/file_identity_test.cpp
  support/lists_test.cpp
  support/memory_test.cpp
  support/output_file_test.cpp
  support/paths_test.cpp
  support/streams_test.cpp
  support/test_files.cpp
  support/tokens_test.cpp
  tolvane/tolvane_test.cpp
  tolvane/node_address_test.cpp
  tests/readers/areas_readers.cpp
  tests/readers/readback_test.cpp
  tests/readers/forwards_readers.cpp
  tests/readers/forwards_readback_test.cpp
  quillet/quillet_test.cpp
  quillet/forwards_forms_test.cpp
)
target_link_libraries(unit_tests PRIVATE tolvane_run quillet_run support ${GTEST_LIBS})
# The models of other programs' readers, which share no code with the tools.
target_include_directories(unit_tests PRIVATE tests/readers)
set_target_properties(unit_tests PROPERTIES CROSSCOMPILING_EMULATOR "${TOOLS_TEST_WRAPPER}")
if(CMAKE_CROSSCOMPILING)
  # Under an emulator each start of the executable costs far more than the
  # tests it runs, so it runs once, as one test, not once per test.
  add_test(NAME unit_tests COMMAND unit_tests)
else()
  include(GoogleTest)
  gtest_discover_tests(unit_tests DISCOVERY_MODE PRE_TEST)
endif()

# End-to-end: one test per case folder, tests/e2e/TOOL/CASE for one tool,
# tests/e2e/both/CASE for each tool alike. A case marked native-only needs a
# POSIX device or a pipe; one marked windows-only is the Windows answer to it.
# A Windows build's standard output is text mode: the runner then reads
# CR LF as LF.
find_program(BASH_PROGRAM bash REQUIRED)
function(add_e2e_cases tool)
  # A case folder added, or marked, is found at the next build without
  # running cmake by hand.
  set(cases)
  foreach(e2e_dir "${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/${tool}" "${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/both")
    file(GLOB tool_cases LIST_DIRECTORIES true CONFIGURE_DEPENDS "${e2e_dir}/*")
    file(GLOB markers CONFIGURE_DEPENDS "${e2e_dir}/*/native-only" "${e2e_dir}/*/windows-only")
    list(APPEND cases ${tool_cases})
  endforeach()
  foreach(case_dir IN LISTS cases)
    if(NOT IS_DIRECTORY "${case_dir}")
      continue()
    endif()
    if(WIN32 AND EXISTS "${case_dir}/native-only")
      continue()
    endif()
    if(NOT WIN32 AND EXISTS "${case_dir}/windows-only")
      continue()
    endif()
    get_filename_component(case_name "${case_dir}" NAME)
    add_test(NAME e2e.${tool}.${case_name}
      COMMAND "${BASH_PROGRAM}" "${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/run_case.sh"
              "${case_dir}" "$<TARGET_FILE:${tool}>" ${TOOLS_TEST_WRAPPER})
    if(WIN32)
      set_tests_properties(e2e.${tool}.${case_name} PROPERTIES ENVIRONMENT "E2E_CRLF_STDOUT=1")
    endif()
  endforeach()
endfunction()
add_e2e_cases(tolvane)
add_e2e_cases(quillet)

# Runs that meet at one output: two at once on a large configuration, and
# one that waits for a holder of the file (hold_output) or gives up.
add_executable(hold_output tests/hold_output.cpp)
target_link_libraries(hold_output PRIVATE support)
foreach(tool tolvane quillet)
  add_test(NAME runs_at_once.${tool}
    COMMAND "${BASH_PROGRAM}" "${CMAKE_CURRENT_SOURCE_DIR}/tests/runs_at_once.sh"
            "$<TARGET_FILE:${tool}>" "$<TARGET_FILE:make_prefs>" "$<TARGET_FILE:hold_output>"
            ${TOOLS_TEST_WRAPPER})
  if(WIN32)
    set_tests_properties(runs_at_once.${tool} PROPERTIES ENVIRONMENT "E2E_CRLF_STDOUT=1")
  endif()
  # A run on a full disk (a small tmpfs: skipped where it cannot be mounted).
  add_test(NAME full_disk.${tool}
    COMMAND "${BASH_PROGRAM}" "${CMAKE_CURRENT_SOURCE_DIR}/tests/full_disk.sh"
            "$<TARGET_FILE:${tool}>" "$<TARGET_FILE:make_prefs>" ${TOOLS_TEST_WRAPPER})
  set_tests_properties(full_disk.${tool} PROPERTIES SKIP_RETURN_CODE 77)
  # The same-file check on paths of 250 to 400 bytes.
  add_test(NAME long_paths.${tool}
    COMMAND "${BASH_PROGRAM}" "${CMAKE_CURRENT_SOURCE_DIR}/tests/long_paths.sh"
            "$<TARGET_FILE:${tool}>" ${TOOLS_TEST_WRAPPER})
  if(WIN32)
    set_tests_properties(full_disk.${tool} long_paths.${tool} PROPERTIES ENVIRONMENT "E2E_CRLF_STDOUT=1")
  endif()
endforeach()
