#!/usr/bin/env bash
# Checks the installation of a build twice over: the Debian package made by cpack, unpacked into
# a scratch root, and `cmake --install` into a scratch prefix, run twice so that a second
# installation is seen to keep a question bank that is already there. What the maintainer
# scripts do on a real system is checked by tests/permissions/installed-package.sh, as root.
#   check-installation.sh BUILD_FOLDER SCRATCH_FOLDER
set -euo pipefail

build=$1
scratch=$2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The layout below PREFIX_ROOT (a prefix, or the package's root plus /usr).
check_layout() {
    local root=$1
    local program launcher
    for program in Questionnaire Resultor Quizsmith; do
        launcher=${program,,}
        [ -f "$root/lib/exam-suite/$program" ] && [ -x "$root/lib/exam-suite/$program" ] \
            || fail "$root/lib/exam-suite/$program is not an executable file"
        [ -L "$root/bin/$launcher" ] || fail "$root/bin/$launcher is not a symlink"
        [ "$(readlink "$root/bin/$launcher")" = "../lib/exam-suite/$program" ] \
            || fail "$root/bin/$launcher points to $(readlink "$root/bin/$launcher")"
        [ "$(readlink -f "$root/bin/$launcher")" = "$(readlink -f "$root/lib/exam-suite/$program")" ] \
            || fail "$root/bin/$launcher does not resolve to the program"
        local entry=$root/share/applications/exam-suite-$launcher.desktop
        [ -f "$entry" ] || fail "$entry is missing"
        grep -qx "Exec=$launcher" "$entry" || fail "$entry does not start $launcher"
        grep -qx "Icon=exam-suite-$launcher" "$entry" || fail "$entry names another icon"
        grep -qx "Name=$program" "$entry" || fail "$entry is not named $program"
        grep -Eqx "Keywords=([^;]+;)+" "$entry" || fail "$entry has no Keywords to be found by"
        local icon=$root/share/icons/hicolor/scalable/apps/exam-suite-$launcher.svg
        [ -s "$icon" ] && grep -q '<svg' "$icon" || fail "$icon is missing or no SVG"
    done
    # The recorder runs as its own account and the install steps as root: nothing but the C and
    # C++ runtime may come with them.
    for helper in exam-recorder exam-suite-setup; do
        [ -f "$root/lib/exam-suite/$helper" ] && [ -x "$root/lib/exam-suite/$helper" ] \
            || fail "$root/lib/exam-suite/$helper is not an executable file"
        if ldd "$root/lib/exam-suite/$helper" | grep -i 'qt'; then
            fail "$helper loads Qt"
        fi
    done
    [ -s "$root/share/exam-suite/questions.dat" ] || fail "the sample bank is missing in $root/share/exam-suite"
    [ -s "$root/share/doc/exam-suite/copyright" ] || fail "the copyright is missing in $root/share/doc/exam-suite"
    gzip -t "$root/share/doc/exam-suite/changelog.gz" || fail "the changelog is missing or no gzip file"
    for launcher in questionnaire resultor quizsmith; do
        zcat "$root/share/man/man1/$launcher.1.gz" 2>/dev/null | grep -q "^\.TH ${launcher^^} 1 " \
            || fail "the manual page $launcher(1) is missing or no gzipped page"
    done
}

# The programs find their libraries only where the system's loader looks: no $ORIGIN and no empty
# entry (the current folder) in their RUNPATH or RPATH, and a copy of a library they need planted
# in their folder, in a lib/ beside it or in the folder they are started from is not what the
# loader takes. The loader's own trace shows its choice without running anything.
check_library_search() {
    local root=$1
    local suite=$root/lib/exam-suite
    local program paths entry system_core
    for program in Questionnaire Resultor Quizsmith; do
        paths=$(readelf -d "$suite/$program" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
        if [ -n "$paths" ]; then
            case "$paths" in
            *'$ORIGIN'* | :* | *: | *::*) fail "$suite/$program searches $paths for libraries" ;;
            esac
            IFS=: read -ra entries <<<"$paths"
            for entry in "${entries[@]}"; do
                [[ $entry = /* ]] || fail "$suite/$program searches the relative folder '$entry' for libraries"
            done
        fi
    done
    system_core=$(LD_TRACE_LOADED_OBJECTS=1 "$suite/Questionnaire" | sed -n 's/^\s*libQt6Core\.so\.6 => \(\S*\).*/\1/p')
    [ -f "$system_core" ] || fail "the loader finds no libQt6Core.so.6 for $suite/Questionnaire"
    for planted in "$suite" "$root/lib"; do
        cp "$system_core" "$planted/libQt6Core.so.6"
    done
    local chosen
    for program in Questionnaire Resultor Quizsmith; do
        chosen=$(cd "$root/lib" && LD_TRACE_LOADED_OBJECTS=1 "$suite/$program" | sed -n 's/^\s*libQt6Core\.so\.6 => \(\S*\).*/\1/p')
        [ "$chosen" = "$system_core" ] || fail "$suite/$program would load the planted $chosen"
    done
    rm -f "$suite/libQt6Core.so.6" "$root/lib/libQt6Core.so.6"
}

# A bank the users have edited, to see that no installation step replaces it.
edited_bank() {
    printf '\x01\x00\x03\x00abc\x02\x00a1\x02\x00b2\x02\x00c3\x02\x00d4\x02' >"$1"
}

rm -rf "$scratch"
mkdir -p "$scratch"

echo "== Debian package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
shopt -s nullglob
packages=("$scratch"/cpack/exam-suite_*.deb)
[ ${#packages[@]} -eq 1 ] || fail "expected one exam-suite .deb, found ${#packages[@]}"
package=${packages[0]}
echo "package: $(basename "$package")"

depends=$(dpkg-deb -f "$package" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins libqt6svg6 fonts-liberation2 libxlsxwriter4 libc6; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "the package does not depend on $needed"
done

# The data folder's bank is never a file of the package, or an upgrade would replace it.
dpkg-deb -c "$package" | grep -q '/lib/exam-suite/questions.dat$' \
    && fail "the package ships lib/exam-suite/questions.dat"

# Every file of the package is root's, and only root may change it: nobody else can put code
# where the programs run from. Symbolic links carry no permissions of their own.
while read -r mode owner _ _ _ path _; do
    [ "$owner" = root/root ] || fail "$path belongs to $owner"
    case $mode in
    l*) ;;
    ?????w* | ????????w*) fail "$path has the mode $mode" ;;
    esac
done < <(dpkg-deb -c "$package")

dpkg-deb -x "$package" "$scratch/root"
check_layout "$scratch/root/usr"
check_library_search "$scratch/root/usr"

dpkg-deb -e "$package" "$scratch/control"
[ -x "$scratch/control/postinst" ] || fail "the package has no postinst"
[ -x "$scratch/control/postrm" ] || fail "the package has no postrm"
edited_bank "$scratch/edited.dat"

echo "== cmake --install"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install-1.log" 2>&1 \
    || { cat "$scratch/install-1.log" >&2; fail "the first cmake --install failed"; }
check_layout "$prefix"
check_library_search "$prefix"
cmp "$prefix/lib/exam-suite/questions.dat" "$prefix/share/exam-suite/questions.dat" \
    || fail "cmake --install did not place the sample bank"
cp "$scratch/edited.dat" "$prefix/lib/exam-suite/questions.dat"
cmake --install "$build" --prefix "$prefix" >"$scratch/install-2.log" 2>&1 \
    || { cat "$scratch/install-2.log" >&2; fail "the second cmake --install failed"; }
cmp "$scratch/edited.dat" "$prefix/lib/exam-suite/questions.dat" \
    || fail "a second cmake --install replaced the existing question bank"
[ ! -e "$prefix/lib/exam-suite/teststaken.dat" ] || fail "cmake --install created teststaken.dat"

echo "PASS: package and installation"
