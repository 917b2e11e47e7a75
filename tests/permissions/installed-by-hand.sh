#!/usr/bin/env bash
# The administrator's guide followed for an installation with CMake, in a scratch prefix: the
# installation, a data folder of a group named in the setting, the sample bank placed in it. A
# member of the group then takes an exam in the installed suite; before the bank is placed, the
# exam does not start. Another installation over it leaves the bank alone and puts none beside
# the programs. Runs only as root; the throwaway group and user are removed again at the end.
#   installed-by-hand.sh BUILD_FOLDER WINDOW_TOOL
set -euo pipefail
source "$(dirname "$0")/throwaway-users.sh"

build=$1
window_tool=$2

[ "$(id -u)" -eq 0 ] || skip "needs root to install and to make a throwaway group and user"

names=exh$$
group=${names}g
member=${names}a
outsider=${names}o
scratch=$(mktemp -d)
prefix=$scratch/prefix
programs=$prefix/lib/exam-suite
data=$scratch/exam-suite

cleanup() {
    remove_users "$group" "$member" "$outsider"
    rm -rf "$scratch"
}
trap cleanup EXIT

groupadd "$group"
add_users "$group" "$outsider" "$member"
chmod 0755 "$scratch"
install -m 0755 "$window_tool" "$scratch/window-tool"

# exam NUMBER: the window tool's exam as the member, logged in afresh; what it said, of which the
# last line tells how the exam went.
exam() {
    local home=$scratch/home
    [ -d "$home" ] || install -d -m 0700 -o "$member" -g "$member" "$home"
    setpriv --reuid="$member" --regid="$member" --init-groups -- \
        env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
        ASAN_OPTIONS=detect_leaks=0 "$scratch/window-tool" exam "$programs" "$1" 2>&1 || true
}

echo "== cmake --install, as the guide says"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 \
    || { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }

echo "== a data folder for the group, named in the setting"
install -d -o root -g "$group" -m 2770 "$data"
echo "$data" >"$programs/data-folder"
chmod 0644 "$programs/data-folder"
said=$(exam 100001)
[ "$(tail -n 1 <<<"$said")" = "not started" ] || fail "an exam on the new folder without a bank: $said"

echo "== the sample bank placed in it"
install -o root -g "$group" -m 0660 "$prefix/share/exam-suite/questions.dat" "$data/"
rm "$programs/questions.dat"
said=$(exam 100002)
[ "$(tail -n 1 <<<"$said")" = recorded ] || fail "the member's exam: $said"
[ "$(stat -c '%G %a' "$data/teststaken.dat")" = "$group 660" ] \
    || fail "the results are $(stat -c '%U:%G %a' "$data/teststaken.dat")"
cmp "$data/questions.dat" "$prefix/share/exam-suite/questions.dat" || fail "the exam changed the bank"

echo "== cmake --install again"
cp "$data/questions.dat" "$scratch/bank.dat"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 \
    || { cat "$scratch/install.log" >&2; fail "the second cmake --install failed"; }
[ ! -e "$programs/questions.dat" ] || fail "the installation placed a bank beside the programs again"
grep -q "Not placing the sample question bank: $programs/data-folder names the data folder" "$scratch/install.log" \
    || fail "the installation did not say why it placed no bank: $(cat "$scratch/install.log")"
cmp "$scratch/bank.dat" "$data/questions.dat" || fail "the installation changed the data folder's bank"
said=$(exam 100003)
[ "$(tail -n 1 <<<"$said")" = recorded ] || fail "the exam after the second installation: $said"

echo "PASS: the installation by hand ends with a working exam"
