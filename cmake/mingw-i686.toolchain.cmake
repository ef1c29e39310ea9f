# Cross build for 32-bit Windows (i686) with MinGW-w64, as Debian packages it
# (g++-mingw-w64-i686). The programs are PE32 console programs that need no
# DLL beside Windows' own, so the GCC and C++ runtimes are linked statically.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(MINGW_TRIPLE i686-w64-mingw32)
# The posix flavour: GoogleTest needs std::mutex, which GCC 12's win32
# thread model lacks. The C compiler is there for GoogleTest's own project,
# which enables C.
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static also takes in the thread library, which the posix flavour of the
# compiler would otherwise load as a DLL.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
