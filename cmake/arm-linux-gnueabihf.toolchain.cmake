# Cross build for 32-bit ARM Linux with hardware floating point (Debian's
# armhf: ARMv7 and later, Raspberry Pi 2 and later with a 32-bit system),
# tests under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CROSS_TRIPLE arm-linux-gnueabihf)
set(CROSS_QEMU qemu-arm)
set(DEBIAN_ARCHITECTURE armhf)
# The Raspberry Pi 2's processor, an ARMv7 as Debian's armhf asks.
set(CROSS_QEMU_CPU cortex-a7)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
