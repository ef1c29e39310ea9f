#!/usr/bin/env bash
# Makes the release package of the tools: the Debian package from a Linux
# build, the zip for Windows sysops from a Windows build (the MinGW-w64
# toolchain file).
#
#   bash packaging/make_package.sh [--toolchain FILE] [--arch ARCH] BUILD_DIR [CMAKE_ARGS...]
#
# BUILD_DIR is the build folder, configured here for a release build of the
# two tools alone (no tests); the package lands in BUILD_DIR/package, and its
# path is the last line this prints. --toolchain makes a cross build; --arch
# names the Debian architecture of a cross-built package (arm64, armhf), whose
# flags then come from dpkg-buildflags for that architecture. CMAKE_ARGS go
# to the configure step as they are (-DTOOLS_WERROR=ON, say).
#
# A Debian package is built with the flags of dpkg-buildflags with every
# hardening feature on (fortified functions, stack protector, read-only
# relocations with immediate binding, PIE) and stripped as Debian strips.
# Either package is reproducible: the same commit gives the same bytes in any
# folder, by any builder. File dates are packaging/source_date.sh's (by
# default the time of the last commit, or the changelog's date); no
# path of the source or build folder reaches the programs; the modes are the
# umask 022 ones whatever the caller's; the .deb's owner is root (fakeroot,
# unless run as root), and the zip records none.
#
# Installs what it needs with apt-get when it is missing (tests/need.sh),
# saying what first: CMake, Ninja and the compiler; groff; for the zip, zip;
# for a Debian package, dpkg-dev, file and fakeroot.
set -euo pipefail
umask 022

usage() {
    echo "usage: bash packaging/make_package.sh [--toolchain FILE] [--arch ARCH] BUILD_DIR [CMAKE_ARGS...]" >&2
    exit 2
}

toolchain=
arch=
while [ $# -gt 0 ]; do
    case $1 in
        --toolchain) [ $# -ge 2 ] || usage; toolchain=$(realpath "$2"); shift 2 ;;
        --arch) [ $# -ge 2 ] || usage; arch=$2; shift 2 ;;
        -*) usage ;;
        *) break ;;
    esac
done
[ $# -ge 1 ] || usage
mkdir -p "$1"
build=$(realpath "$1")
shift

# dpkg-buildflags maps the folder it runs in to "." in the debugging
# information; that folder is the source tree.
cd "$(dirname "$0")/.."
source=$PWD

# What a build needs, and the compiler of the toolchain file, come first;
# what packaging needs depends on what the build is for.
source tests/need.sh
need_build_tools
if [ -n "$toolchain" ]; then
    need_toolchain "$toolchain"
fi
# The Windows build wants groff when it is configured, for the manual pages
# as text; a Linux build only compresses them.
need groff-base "groff, for the manual pages" have groff
need_install

SOURCE_DATE_EPOCH=$(bash packaging/source_date.sh)
export SOURCE_DATE_EPOCH

configure=(-S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DTOOLS_TESTS=OFF)
if [ -n "$arch" ]; then
    configure+=("-DPACKAGE_ARCHITECTURE=$arch")
fi
if [ -n "$toolchain" ]; then
    configure+=("-DCMAKE_TOOLCHAIN_FILE=$toolchain")
fi

# The configured build says what it makes: a zip for Windows, a Debian
# package otherwise.
rm -f "$build/CMakeCache.txt"
cmake "${configure[@]}" "$@" > /dev/null
generator=$(sed -n 's/^set(CPACK_GENERATOR "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
case $generator in
    ZIP) need_zip_tools ;;
    DEB) need_deb_tools "$arch" ;;
    *) echo "make_package.sh: the build makes no package this knows ($generator)" >&2; exit 1 ;;
esac
need_install

# The build folder's own paths are mapped after the source's, so they win
# for a build folder inside the source tree.
prefix_maps="-ffile-prefix-map=$source=. -ffile-prefix-map=$build=."
if [ "$generator" = ZIP ]; then
    cxxflags="-O2 $prefix_maps"
    ldflags=
else
    buildflags() {
        if [ -n "$arch" ] && [ "$arch" != "$(dpkg --print-architecture)" ]; then
            DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-architecture -a "$arch" -c dpkg-buildflags --get "$1" 2> /dev/null
        else
            DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"
        fi
    }
    cxxflags="$(buildflags CPPFLAGS) $(buildflags CXXFLAGS) $prefix_maps"
    ldflags=$(buildflags LDFLAGS)
fi

# The flags go in through the environment on a fresh configure, so that
# CMake adds a toolchain's own (the static linking of the Windows build).
rm -f "$build/CMakeCache.txt"
CXXFLAGS=$cxxflags LDFLAGS=$ldflags cmake "${configure[@]}" "$@" > /dev/null
cmake --build "$build" --target tolvane quillet package_docs -j "${JOBS:-4}"

rm -rf "$build/package"
if [ "$generator" = ZIP ]; then
    # The zip is made here, not by CPack, which would take the files in the
    # order the file system lists them: sorted, with fixed dates in UTC, no
    # owner and no folder entries.
    name=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
    stage=$build/package/stage
    cmake --install "$build" --prefix "$stage/$name" --strip > /dev/null
    find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    (cd "$stage" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -X -D -q "../$name.zip" -@)
    rm -rf "$stage"
    echo "$build/package/$name.zip"
    exit 0
fi

pack=(cpack)
if [ "$(id -u)" -ne 0 ]; then
    pack=(fakeroot cpack)
fi
"${pack[@]}" --config "$build/CPackConfig.cmake" -B "$build/package" > /dev/null
shopt -s nullglob
packages=("$build"/package/*.deb)
[ ${#packages[@]} -eq 1 ] || { echo "make_package.sh: CPack made ${#packages[@]} packages" >&2; exit 1; }
echo "${packages[0]}"
