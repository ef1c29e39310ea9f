# The other Linux architectures the tools are built and tested for, one row
# each, for the scripts that build, run and package them (sourced by
# tests/run_ports.sh and tests/package_check.sh):
#   arch     Debian's name, also the name of the CMake preset
#   triple   the GNU triple: the cross compiler g++-TRIPLE and the toolchain
#            file cmake/TRIPLE.toolchain.cmake
#   qemu     the qemu-user program that runs its programs
#   class    the ELF class of its programs
#   machine  their machine, as readelf names it (an underscore for a blank)
#   loader   the dynamic loader they start with
#   package  "deb" when a Debian package is made for it, "-" when not
# The processor qemu emulates comes with the toolchain file.
architecture_rows='
arm64  aarch64-linux-gnu    qemu-aarch64  ELF64  AArch64    /lib/ld-linux-aarch64.so.1  deb
armhf  arm-linux-gnueabihf  qemu-arm      ELF32  ARM        /lib/ld-linux-armhf.so.3    deb
s390x  s390x-linux-gnu      qemu-s390x    ELF64  IBM_S/390  /lib/ld64.so.1              -
'
architectures=()
packaged_architectures=()
declare -A triple=() qemu=() elf_class=() elf_machine=() loader=()
while read -r arch row_triple row_qemu row_class row_machine row_loader row_package; do
    [ -n "$arch" ] || continue
    architectures+=("$arch")
    triple[$arch]=$row_triple
    qemu[$arch]=$row_qemu
    elf_class[$arch]=$row_class
    elf_machine[$arch]=${row_machine//_/ }
    loader[$arch]=$row_loader
    if [ "$row_package" = deb ]; then
        packaged_architectures+=("$arch")
    fi
done <<< "$architecture_rows"
unset arch row_triple row_qemu row_class row_machine row_loader row_package

# The command that runs the programs of the cross build in folder $1, one
# word a line: the emulator its toolchain file gave it; nothing when it has
# none.
build_emulator() {
    sed -n 's/^CROSS_EMULATOR:INTERNAL=//p' "$1/CMakeCache.txt" | tr ';' '\n'
}
