# The part every cross build for another Linux shares, with Debian's cross
# compilers (g++-TRIPLE) and their libraries under /usr/TRIPLE. The
# toolchain file that includes this names the target first:
#   CROSS_TRIPLE         the GNU triple, the compilers' prefix
#   CROSS_QEMU           the qemu-user program that runs its programs
#   CROSS_QEMU_CPU       the processor it emulates: the oldest the target's
#                        packages are for, so no newer instruction passes
#   DEBIAN_ARCHITECTURE  Debian's name for the target, for its packages
# The C compiler is there for GoogleTest's own project, which enables C.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The tests run each program under qemu-user, which takes the dynamic loader
# and the libraries from the target's folder, not the machine's. The loader
# looks in the multiarch folder (/lib/TRIPLE) first, which qemu finds on the
# machine when Debian's own libraries of the target are installed there (for
# the packages' dependencies); the library path keeps it to the folder of the
# loader and the libraries the programs were linked with.
find_program(CROSS_QEMU_PROGRAM ${CROSS_QEMU})
if(CROSS_QEMU_PROGRAM)
  set(cross_emulator "${CROSS_QEMU_PROGRAM};-L;/usr/${CROSS_TRIPLE};-E;LD_LIBRARY_PATH=/lib")
  if(CROSS_QEMU_CPU)
    list(APPEND cross_emulator -cpu ${CROSS_QEMU_CPU})
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR "${cross_emulator}")
  # For the scripts that run the programs of a build themselves.
  set(CROSS_EMULATOR "${cross_emulator}" CACHE INTERNAL "Runs the target's programs here")
endif()
