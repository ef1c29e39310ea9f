# Cross build for 64-bit IBM Z Linux (Debian's s390x), tests under
# qemu-s390x. No sysop runs the tools there: it is the big-endian machine
# that shows the code assumes no byte order.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CROSS_TRIPLE s390x-linux-gnu)
set(CROSS_QEMU qemu-s390x)
set(DEBIAN_ARCHITECTURE s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
