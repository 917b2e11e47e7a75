#!/usr/bin/env bash
# Linux and Windows programs on one folder: across-systems.sh LINUX-TOOL WINDOWS-TOOL WINE-RUN
# Each system's lock holder stops the other's append; three processes (Linux, and Windows in two
# Wine prefixes, which are two wineservers as two PCs would be) append and remove at once and
# lose nothing; a file written by either is byte for byte the other's; a pipe, a folder or a
# device at a data file's name is refused by the Windows program as by the Linux one.
set -euo pipefail
linux=$1 windows=$2 wine=$3
work=$(mktemp -d)
holder=
cleanup() {
    [ -n "$holder" ] && kill "$holder" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/folder" "$work/linux" "$work/windows"
folder=$work/folder
export WINEPREFIX_SECOND="$work/second-prefix"

# wait_held: until the holder has the lock.
wait_held() {
    for _ in $(seq 600); do [ -f "$folder/held" ] && return; sleep 0.1; done
    echo "the holder never took the lock"; exit 1
}

# stopped_by HOLDER... -- TRYER...: the tryer's append gives up while the holder keeps the lock.
stopped_by() {
    local holderCommand=() tryCommand=()
    while [ "$1" != -- ]; do holderCommand+=("$1"); shift; done
    shift
    tryCommand=("$@")
    rm -f "$folder/held"
    "${holderCommand[@]}" hold "$folder" 8 & holder=$!
    wait_held
    local result=0
    "${tryCommand[@]}" try "$folder" || result=$?
    wait "$holder"; holder=
    [ "$result" -eq 3 ] || { echo "the append was not stopped (exit code $result)"; exit 1; }
}

echo "A Linux lock holder stops a Windows program:"
stopped_by "$linux" -- "$wine" "$windows"
echo "  yes"
echo "A Windows lock holder stops a Linux program:"
stopped_by "$wine" "$windows" -- "$linux"
echo "  yes"

echo "Linux, and Windows in two Wine prefixes, appending and removing at once:"
rm -f "$folder/teststaken.dat"
records=60
"$linux" churn "$folder" $records 10 & first=$!
"$wine" "$windows" churn "$folder" $records 20 & second=$!
WINEPREFIX="$WINEPREFIX_SECOND" "$wine" "$windows" churn "$folder" $records 30 & third=$!
wait $first; wait $second; wait $third
counts=$("$linux" count "$folder")
echo "$counts" | sed 's/^/  employee /; s/ \([0-9]*\)$/: \1 records/'
expected=$(printf '10 %d\n20 %d\n30 %d' $((records / 2)) $((records / 2)) $((records / 2)))
[ "$counts" = "$expected" ] || { echo "records were lost or doubled; expected:"; echo "$expected"; exit 1; }

echo "The same appends and removals leave the same bytes on both systems:"
"$linux" churn "$work/linux" 7 40
"$wine" "$windows" churn "$work/windows" 7 40
cmp "$work/linux/teststaken.dat" "$work/windows/teststaken.dat"
echo "  $(stat -c %s "$work/linux/teststaken.dat") bytes alike"
echo "What Linux plants at a data file's name is refused by the Windows program and left alone:"
# A symbolic link is not among them: Wine shows it to a Windows program as the file it leads to.
for kind in pipe folder device; do
    planted="$work/planted-$kind"
    mkdir "$planted"
    case $kind in
    pipe) mkfifo "$planted/teststaken.dat" ;;
    folder) mkdir "$planted/teststaken.dat" ;;
    device) mknod "$planted/teststaken.dat" c 1 3 2>/dev/null || { echo "  (no device: mknod needs root)"; continue; } ;;
    esac
    before=$(stat -c %F "$planted/teststaken.dat")
    result=0
    message=$(timeout 120 "$wine" "$windows" try "$planted" 2>&1) || result=$?
    [ "$result" -eq 1 ] || { echo "a $kind was not refused (exit code $result)"; exit 1; }
    echo "$message" | grep -q "not a data file" || { echo "a $kind was refused with: $message"; exit 1; }
    [ "$(stat -c %F "$planted/teststaken.dat")" = "$before" ] || { echo "the $kind was changed"; exit 1; }
    echo "  a $kind: refused"
done
echo "1 passed, 0 failed"
