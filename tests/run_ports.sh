#!/usr/bin/env bash
# Builds the tools for the other Linux systems sysops run, with Debian's
# cross compilers, and runs the whole test suite on each under qemu-user:
# every unit test and every end-to-end case.
#   arm64   64-bit ARM (Raspberry Pi 3 and later, ARM servers)
#   armhf   32-bit ARM with hardware floating point (Raspberry Pi 2 and later)
#   s390x   64-bit big-endian: shows that no code assumes a byte order
# Then each build's output is compared byte for byte with the native build's:
# on every end-to-end case, on the shipped example and on a generated
# configuration of a 2,000-area hub. Warnings are errors in every build.
# Installs what it needs with apt-get when it is missing (tests/need.sh).
#
# JOBS in the environment caps the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

source tests/architectures.sh
targets=("${architectures[@]}")

fail() {
    printf 'FAIL: %s\n' "$*" >&2
    exit 1
}

source tests/need.sh
need_build_tools
need_googletest
for t in "${targets[@]}"; do
    need_toolchain "cmake/${triple[$t]}.toolchain.cmake"
    need_emulator "cmake/${triple[$t]}.toolchain.cmake"
done
need_install
source tests/suite_tmpdir.sh

echo "== native build (the outputs to compare with)"
cmake --preset native -DTOOLS_WERROR=ON > /dev/null
cmake --build --preset native -j "$jobs"

# The three builds share nothing but the sources, so they run side by side,
# each with its share of the jobs; a failing one shows its log. The test
# wrapper is taken from the toolchain afresh, not from an older configure.
echo "== ${targets[*]} builds"
mkdir -p build
share=$(( (jobs + ${#targets[@]} - 1) / ${#targets[@]} ))
declare -A builder
for t in "${targets[@]}"; do
    { cmake --preset "$t" -DTOOLS_WERROR=ON -UTOOLS_TEST_WRAPPER && cmake --build --preset "$t" -j "$share"; } > "build/$t.log" 2>&1 &
    builder[$t]=$!
done
for t in "${targets[@]}"; do
    if ! wait "${builder[$t]}"; then
        cat "build/$t.log" >&2
        fail "the $t build"
    fi
done

# The programs are the target's, not the machine's: were they the machine's,
# the emulator would prove nothing.
for t in "${targets[@]}"; do
    for program in tolvane quillet unit_tests make_prefs; do
        header=$(readelf -h "build/$t/$program")
        [[ $header =~ Class:\ +${elf_class[$t]} ]] && [[ $header =~ Machine:\ +${elf_machine[$t]}$'\n' ]] \
            || fail "build/$t/$program is not an ${elf_class[$t]} ${elf_machine[$t]} program"
        [[ $(readelf -l "build/$t/$program") == *"interpreter: ${loader[$t]}]"* ]] \
            || fail "build/$t/$program does not start with ${loader[$t]}"
    done
    # A 32-bit build asks for the time in 64 bits, so it stays right past 2038.
    if readelf -h "build/$t/tolvane" | grep -Eq 'Class: +ELF32$'; then
        readelf --dyn-syms -W "build/$t/tolvane" | grep -q ' __time64@' \
            || fail "build/$t/tolvane asks for the time in 32 bits"
    fi
done

# The end-to-end runs keep their working folders, to be compared below.
compare=build/ports-compare
rm -rf "$compare"
E2E_KEEP_DIR="$PWD/$compare/e2e/native" ctest --preset native -j "$jobs" -R '^e2e\.' > /dev/null \
    || fail "the native end-to-end cases (run tests/run_all.sh)"
for t in "${targets[@]}"; do
    echo "== $t tests (under $(build_emulator "build/$t" | tr '\n' ' '))"
    E2E_KEEP_DIR="$PWD/$compare/e2e/$t" ctest --preset "$t" -j "$jobs"
done

# Every run of every case of both tools was kept, its standard output and
# status with it, on each build: a tree left empty compares equal to
# another.
check_kept() {
    local kept=$1 tool case_dir name runs run folder folders
    for tool in tolvane quillet; do
        runs=0
        for case_dir in "tests/e2e/$tool"/*/ tests/e2e/both/*/; do
            [ ! -e "$case_dir/windows-only" ] || continue
            name=$(basename "$case_dir")
            folders=("$kept/$tool/$name")
            if [ -f "$case_dir/rows" ]; then
                folders=()
                for ((run = 1; run <= $(wc -l < "$case_dir/rows"); run++)); do
                    folders+=("$kept/$tool/$name/row-$run")
                done
            fi
            for folder in "${folders[@]}"; do
                [ -f "$folder/.status" ] && [ -f "$folder/.stdout" ] \
                    || fail "$folder: the run of $tool on $case_dir was not kept"
                runs=$((runs + 1))
            done
        done
        [ "$runs" -gt 0 ] || fail "no $tool case was kept in $kept"
    done
}
check_kept "$compare/e2e/native"
for t in "${targets[@]}"; do
    check_kept "$compare/e2e/$t"
done

# Both tools, with and without their options, on the shipped example and on
# the generated hub: each build's bytes, its standard output and status.
# Tolvane's second line is the time of the run.
hub="$compare/hub.prefs"
build/native/make_prefs 1 2000 "$hub"
run_tools() {
    local bin=$1 out=$2
    shift 2
    local name config
    mkdir -p "$out"
    "$@" "$bin/make_prefs" 1 2000 "$out/hub.prefs" > /dev/null
    for config in examples/velmar.prefs "$hub"; do
        name=$(basename "$config" .prefs)
        mkdir -p "$out/$name"
        while read -r run tool output options; do
            # shellcheck disable=SC2086 # the options are words
            "$@" "$bin/$tool" "$config" "$out/$name/$output" $options \
                > "$out/$name/$run.stdout" && status=0 || status=$?
            echo "$status" > "$out/$name/$run.status"
        done <<'EOF'
tolvane tolvane areas.bbs
tolvane-ab tolvane areas-ab.bbs GROUP ab
quillet quillet forwards
quillet-ab quillet forwards-ab GROUP AB NODESC
EOF
        sed -i 2d "$out/$name/areas.bbs" "$out/$name/areas-ab.bbs"
    done
}
run_tools build/native "$compare/runs/native"
for t in "${targets[@]}"; do
    mapfile -t wrapper < <(build_emulator "build/$t")
    [ ${#wrapper[@]} -gt 0 ] || fail "build/$t has no emulator"
    run_tools "build/$t" "$compare/runs/$t" "${wrapper[@]}"
done

echo "== outputs compared with the native build's"
for t in "${targets[@]}"; do
    for part in e2e runs; do
        if ! diff -r "$compare/$part/native" "$compare/$part/$t" > "$compare/$t-$part.diff"; then
            head -n 40 "$compare/$t-$part.diff" >&2
            fail "$t writes other bytes than the native build ($compare/$t-$part.diff)"
        fi
    done
    echo "$t: the same bytes"
done
suite_tmpdir_check
