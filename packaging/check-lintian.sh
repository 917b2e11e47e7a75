#!/usr/bin/env bash
# Runs lintian, Debian's package checker, on the package that cpack makes of a build: it must
# find no error and no warning. Its notes of lower rank are shown, and of them only those of
# missing hardening count: a build with the hardening flags has full RELRO with immediate
# binding, and an optimised one compiles every source with fortified functions too (which its
# compile commands show).
#   check-lintian.sh BUILD_FOLDER SCRATCH_FOLDER
set -euo pipefail

build=$1
scratch=$2

command -v lintian >/dev/null || { echo "SKIP: lintian is not installed (apt-get install lintian)"; exit 77; }

rm -rf "$scratch"
mkdir -p "$scratch"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log" >&2; echo "FAIL: cpack -G DEB failed" >&2; exit 1; }
shopt -s nullglob
packages=("$scratch"/cpack/exam-suite_*.deb)
[ ${#packages[@]} -eq 1 ] || { echo "FAIL: expected one exam-suite .deb, found ${#packages[@]}" >&2; exit 1; }

if ! lintian --info --display-info --tag-display-limit 0 --fail-on error,warning "${packages[0]}" \
    >"$scratch/lintian.log" 2>&1; then
    cat "$scratch/lintian.log"
    echo "FAIL: lintian found errors or warnings in $(basename "${packages[0]}")" >&2
    exit 1
fi
cat "$scratch/lintian.log"

cached() {
    sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}
if [ "$(cached EXAM_HARDENING)" = ON ] && [ -x "$(cached EXAM_DPKG_BUILDFLAGS)" ]; then
    if grep -E ": hardening-no-(relro|bindnow) " "$scratch/lintian.log"; then
        echo "FAIL: the programs lack hardening that the build asked for" >&2
        exit 1
    fi
    # Fortified functions cannot be told from a program: lintian's info
    # hardening-no-fortify-functions names a program that calls no fortified function, which a
    # program compiled with them is too when each of its calls of such a function was checked at
    # compile time or writes into a buffer of a size the compiler cannot know (the exam
    # recorder's reads are all of these). Whether they were asked for is in the compile commands.
    case $(cached CMAKE_BUILD_TYPE) in
    Release | RelWithDebInfo | MinSizeRel)
        commands=$build/compile_commands.json
        [ -f "$commands" ] || { echo "FAIL: $commands is missing: cannot tell whether the sources were compiled with fortified functions" >&2; exit 1; }
        if grep '"command":' "$commands" | grep -v -e '-D_FORTIFY_SOURCE=[1-9]'; then
            echo "FAIL: sources compiled without fortified functions, which the build asked for" >&2
            exit 1
        fi
        ;;
    esac
fi
echo "lintian: no errors, no warnings"
