# What the Windows build adds: wildcard expansion of the tools' arguments at
# start-up, DEP and ASLR, a reproducible image, each program's manifest and
# version resource, the console's code page while a run prints, and, when the
# build is a cross build, Wine to run its tests.

if(WIN32)
  # Both toolchains expand wildcards in the runtime's start-up code when
  # asked to at link time; each asks its own way.
  foreach(tool IN ITEMS tolvane quillet)
    if(MSVC)
      target_link_libraries(${tool} PRIVATE setargv.obj)
    else()
      target_sources(${tool} PRIVATE support/wildcard_win32.cpp)
      # The image is marked for DEP (NX compatible) and for ASLR (a base
      # that may move), as the linker does by default today, and carries
      # no link time, so one source gives the same bytes at any time.
      target_link_options(${tool} PRIVATE
        -Wl,--nxcompat -Wl,--dynamicbase -Wl,--no-insert-timestamp)
    endif()
  endforeach()

  # While a run prints, the console shows UTF-8 when the process's code page
  # is UTF-8; the support library sets it and sets it back.
  target_sources(support PRIVATE support/console_win32.cpp)

  # Each program's manifest and version resource, made from what the project
  # already says once: the version (project()), the tool's one-line
  # description (the NAME line of its manual page) and the copyright line of
  # LICENSE. A change to either file configures the build again.
  enable_language(RC)
  set(TOOL_VERSION_PARTS)
  foreach(part IN ITEMS MAJOR MINOR PATCH TWEAK)
    set(number "${PROJECT_VERSION_${part}}")
    if(number STREQUAL "")
      set(number 0)
    endif()
    list(APPEND TOOL_VERSION_PARTS ${number})
  endforeach()
  list(JOIN TOOL_VERSION_PARTS "." TOOL_VERSION_QUAD)
  list(JOIN TOOL_VERSION_PARTS "," TOOL_VERSION_COMMAS)

  set(license "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE")
  file(STRINGS "${license}" TOOL_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
  if(TOOL_COPYRIGHT STREQUAL "")
    message(FATAL_ERROR "${license} has no line that begins with \"Copyright \"")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${license}")

  foreach(tool IN ITEMS tolvane quillet)
    set(page "${CMAKE_CURRENT_SOURCE_DIR}/man/${tool}.1")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${page}")
    file(STRINGS "${page}" name_line REGEX "^${tool} \\\\- " LIMIT_COUNT 1)
    if(name_line STREQUAL "")
      message(FATAL_ERROR "${page} has no NAME line \"${tool} \\- ...\"")
    endif()
    string(REGEX REPLACE "^${tool} \\\\- " "" summary "${name_line}")
    string(SUBSTRING "${tool}" 0 1 initial)
    string(TOUPPER "${initial}" initial)
    string(SUBSTRING "${tool}" 1 -1 rest)
    set(TOOL_NAME "${initial}${rest}")
    set(TOOL_DESCRIPTION "${TOOL_NAME} - ${summary}")
    # What the check of the built program expects.
    set(TOOL_SUMMARY_${tool} "${TOOL_DESCRIPTION}")
    set(TOOL_STEM "${tool}")
    set(TOOL_FILE "${tool}.exe")
    set(TOOL_MANIFEST "${CMAKE_CURRENT_BINARY_DIR}/resources/${tool}.manifest")
    # A resource string doubles its quotes; XML escapes its markup.
    string(REPLACE "\"" "\"\"" TOOL_DESCRIPTION_RC "${TOOL_DESCRIPTION}")
    string(REPLACE "\"" "\"\"" TOOL_COPYRIGHT_RC "${TOOL_COPYRIGHT}")
    string(REPLACE "&" "&amp;" TOOL_DESCRIPTION "${TOOL_DESCRIPTION}")
    string(REPLACE "<" "&lt;" TOOL_DESCRIPTION "${TOOL_DESCRIPTION}")
    configure_file(resources/tool.manifest.in "${TOOL_MANIFEST}" @ONLY)
    configure_file(resources/tool.rc.in "${CMAKE_CURRENT_BINARY_DIR}/resources/${tool}.rc" @ONLY)
    target_sources(${tool} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/resources/${tool}.rc")
    if(MSVC)
      # The manifest is the resource's alone: the linker makes none of its own.
      target_link_options(${tool} PRIVATE /MANIFEST:NO)
    endif()
    # The resource compiler does not follow the manifest named inside.
    set_property(SOURCE "${CMAKE_CURRENT_BINARY_DIR}/resources/${tool}.rc" APPEND PROPERTY
      OBJECT_DEPENDS "${TOOL_MANIFEST}")
  endforeach()
endif()

# The tests run each program through the emulator: a Wine in a prefix of
# its own under the build tree, made on first use and shared by every test.
if(WIN32 AND CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(BASH_PROGRAM bash REQUIRED)
  find_program(WINE_PROGRAM wine)
  if(WINE_PROGRAM)
    set(CMAKE_CROSSCOMPILING_EMULATOR
      "${BASH_PROGRAM};${CMAKE_CURRENT_SOURCE_DIR}/tests/wine.sh;${CMAKE_CURRENT_BINARY_DIR}/wineprefix")
  endif()
endif()

# The Windows programs' own checks: each program's resources read back
# through the Windows API and compared with the project's version, licence
# and manual page; and, under Wine, where a terminal gives a console, the
# console's code page watched over a run that prints a path and over one
# stopped by Ctrl-C; and the end-to-end cases of paths in other letters run
# again from a batch file, which hands them on through cmd.exe.
if(WIN32 AND TOOLS_TESTS)
  enable_testing()
  add_executable(resource_check resources/resource_check.cpp)
  target_link_libraries(resource_check PRIVATE tools_flags version)
  add_executable(console_check support/console_win32_check.cpp)
  target_link_libraries(console_check PRIVATE tools_flags)
  if(NOT MSVC)
    target_link_options(console_check PRIVATE -municode)
  endif()
  find_program(SCRIPT_PROGRAM script)
  foreach(tool IN ITEMS tolvane quillet)
    add_test(NAME windows.resources.${tool}
      COMMAND resource_check "$<TARGET_FILE:${tool}>" "${PROJECT_VERSION}"
              "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE" "${TOOL_SUMMARY_${tool}}")
    if(CMAKE_CROSSCOMPILING_EMULATOR AND SCRIPT_PROGRAM)
      add_test(NAME windows.console.${tool}
        COMMAND "${BASH_PROGRAM}" "${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/in_terminal.sh"
                ${CMAKE_CROSSCOMPILING_EMULATOR} "$<TARGET_FILE:console_check>" "$<TARGET_FILE:${tool}>")
    endif()
    if(CMAKE_CROSSCOMPILING_EMULATOR)
      string(REPLACE "/" "\\" batch "Z:${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/run_batch.bat")
      foreach(case IN ITEMS unicode-paths unicode-wildcard)
        add_test(NAME e2e-batch.${tool}.${case}
          COMMAND "${BASH_PROGRAM}" "${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/run_case.sh"
                  "${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/${tool}/${case}" "$<TARGET_FILE:${tool}>"
                  ${CMAKE_CROSSCOMPILING_EMULATOR} cmd /c "${batch}")
        set_tests_properties(e2e-batch.${tool}.${case} PROPERTIES ENVIRONMENT "E2E_CRLF_STDOUT=1")
      endforeach()
    endif()
  endforeach()
endif()
