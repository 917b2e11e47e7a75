#!/usr/bin/env bash
# Runs lintian, Debian's package checker, on the package that cpack makes of a build: it must
# find no error and no warning. Its notes of lower rank are shown, and of them only those of
# missing hardening count: a build with the hardening flags has full RELRO with immediate
# binding, and an optimised one fortified functions too.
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
    missing='relro|bindnow'
    case $(cached CMAKE_BUILD_TYPE) in
    Release | RelWithDebInfo | MinSizeRel) missing="$missing|fortify-functions" ;;
    esac
    if grep -E ": hardening-no-($missing) " "$scratch/lintian.log"; then
        echo "FAIL: the programs lack hardening that the build asked for" >&2
        exit 1
    fi
fi
echo "lintian: no errors, no warnings"
