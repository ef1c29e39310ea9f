# Cross build for 64-bit ARM Linux (Debian's arm64: Raspberry Pi 3 and later
# with a 64-bit system, and most ARM servers), tests under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CROSS_TRIPLE aarch64-linux-gnu)
set(CROSS_QEMU qemu-aarch64)
set(DEBIAN_ARCHITECTURE arm64)
# The Raspberry Pi 3's processor, the first 64-bit one.
set(CROSS_QEMU_CPU cortex-a53)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
