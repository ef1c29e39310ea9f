# What the Windows build adds: wildcard expansion of the tools' arguments at
# start-up, DEP and ASLR, a reproducible image, and, when the build is a
# cross build, Wine to run its tests.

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
