#!/usr/bin/env bash
# The Debian package installed for real with dpkg and used by throwaway users: two members of
# the group take exams, an administrator in the group deletes a result and edits the bank, a
# user outside the group sits an exam through the exam recorder but reads neither data file (and
# is refused at sign-in once the recorder is turned off); nobody but root can change a program file; an
# upgrade keeps the data and their modes (and moves data kept beside the programs by an earlier
# version); a purge leaves the data and says where. Runs only as root, and only on a machine
# without the suite, its data folder or its group; all of them are removed again at the end.
#   installed-package.sh BUILD_FOLDER WINDOW_TOOL
set -euo pipefail
source "$(dirname "$0")/throwaway-users.sh"

build=$1
window_tool=$2
e2e=$(cd "$(dirname "$0")/../e2e" && pwd)

programs=/usr/lib/exam-suite
data=/var/lib/exam-suite
group=examsuite

skip() {
    echo "SKIP: $*"
    exit 77
}

[ "$(id -u)" -eq 0 ] || skip "needs root to install the package and create throwaway users"
command -v dpkg >/dev/null && command -v cpack >/dev/null || skip "needs dpkg and cpack"

# Runs of this test from two checkouts on one machine would install and purge the one package
# at once, each seeing the other's installation or losing it midway. They take turns through
# the machine's lock for installing the suite; a run started under `flock LOCK ...` holds it
# already, through the descriptor it inherited.
lock=/tmp/exam-suite-dpkg.lock
holds_lock() {
    local descriptor
    for descriptor in /proc/$$/fd/*; do
        [ "$(readlink "$descriptor")" = "$lock" ] && return 0
    done
    return 1
}
if ! holds_lock; then
    exec 9>>"$lock"
    flock -w 1800 9 || fail "another run held $lock for 30 minutes"
fi

# dpkg gives up at once while another program (apt, a package update) holds its own lock.
dpkg_waiting() {
    local deadline=$((SECONDS + 900)) said
    until said=$(DEBIAN_FRONTEND=noninteractive dpkg "$@" 2>&1); do
        if ! grep -q 'lock' <<<"$said" || [ "$SECONDS" -ge "$deadline" ]; then
            printf '%s\n' "$said"
            return 1
        fi
        sleep 2
    done
    printf '%s\n' "$said"
}

if dpkg-query -W -f='${Status}' exam-suite 2>/dev/null | grep -q 'ok installed'; then
    skip "exam-suite is installed on this machine; its data are left alone"
fi
for path in "$programs" "$data"; do
    [ ! -e "$path" ] || skip "$path exists on this machine; it is left alone"
done
! getent group "$group" >/dev/null || skip "the group $group exists on this machine; it is left alone"

prefix=exi$$
members=("${prefix}a" "${prefix}b" "${prefix}m")
outsider=${prefix}o
scratch=$(mktemp -d)

cleanup() {
    dpkg_waiting --purge exam-suite >/dev/null 2>&1 || true
    rm -rf "$data" "$programs"
    for user in "${members[@]}" "$outsider"; do
        userdel "$user" 2>/dev/null || true
    done
    groupdel "$group" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
package=$(echo "$scratch"/cpack/exam-suite_*.deb)
dpkg_waiting -i "$package" >"$scratch/dpkg.log" 2>&1 \
    || { cat "$scratch/dpkg.log" >&2; fail "dpkg -i failed"; }

echo "== the installation"
gid=$(getent group "$group" | cut -d: -f3) || fail "postinst did not create the group $group"
[ "$gid" -lt 1000 ] || fail "$group is no system group (gid $gid)"
[ "$(stat -c '%U:%G %a' "$data")" = "root:$group 2770" ] || fail "$data is $(stat -c '%U:%G %a' "$data")"
cmp "$data/questions.dat" /usr/share/exam-suite/questions.dat || fail "postinst did not place the sample bank"
for launcher in questionnaire resultor quizsmith; do
    page=$(man -w "$launcher" 2>/dev/null) || fail "man $launcher finds no manual page"
    [ "$page" = "/usr/share/man/man1/$launcher.1.gz" ] || fail "man $launcher finds $page"
    MANWIDTH=80 man "$launcher" 2>/dev/null | grep -q '^OPTIONS' || fail "man $launcher shows no options"
done
[ "$(stat -c '%U:%G %a' "$data/questions.dat")" = "root:$group 660" ] \
    || fail "the sample bank is $(stat -c '%U:%G %a' "$data/questions.dat")"
[ "$(cat "$programs/data-folder")" = "$data" ] || fail "the setting names $(cat "$programs/data-folder")"
[ "$(stat -c '%U:%G %a' "$programs/exam-recorder")" = "root:$group 2755" ] \
    || fail "the exam recorder is $(stat -c '%U:%G %a' "$programs/exam-recorder")"
[ -f "$programs/use-exam-recorder" ] || fail "postinst did not turn the exam recorder on"

echo "== nobody but root can change a program file"
safe_path() {
    local path=$1
    while :; do
        [ "$(stat -c %U "$path")" = root ] || fail "$path belongs to $(stat -c %U "$path")"
        if [ ! -L "$path" ]; then
            local mode
            mode=$(stat -c %a "$path")
            # Others may write to a folder above only where its sticky bit keeps their entries apart.
            if (( (8#$mode & 8#022) != 0 )) && { [ -f "$path" ] || (( (8#$mode & 8#1000) == 0 )); }; then
                fail "$path has the mode $mode"
            fi
        fi
        [ "$path" = / ] && return
        path=$(dirname "$path")
    done
}
while read -r path; do
    safe_path "$path"
done < <(dpkg -L exam-suite; echo "$programs/data-folder")

groupadd --force "$group" # made by postinst; members are added below
add_users "$group" "$outsider" "${members[@]}"
chmod 0755 "$scratch"
install -m 0755 "$window_tool" "$scratch/window-tool"

# as USER COMMAND...: run as that user, logged in afresh (with the groups of /etc/group).
as() {
    local user=$1
    shift
    local home=$scratch/home-$user
    [ -d "$home" ] || install -d -m 0700 -o "$user" -g "$user" "$home"
    setpriv --reuid="$user" --regid="$user" --init-groups -- \
        env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
        ASAN_OPTIONS=detect_leaks=0 /bin/sh -c 'umask 077 && exec "$@"' sh "$@"
}

for attempt in "touch $programs/planted" "mkdir $programs/platforms" "mv $programs/Questionnaire $programs/old" \
    "cp /bin/true $programs/Resultor" "rm -f $programs/data-folder"; do
    if as "${prefix}m" $attempt 2>/dev/null; then
        fail "a member of $group could: $attempt"
    fi
done

echo "== two members, an administrator and an outsider"
# step USER EXPECTED COMMAND...: the window tool's last line must be EXPECTED.
step() {
    local user=$1 expected=$2 said
    shift 2
    said=$(as "$user" "$scratch/window-tool" "$@" 2>"$scratch/stderr") || true
    [ "$(tail -n 1 <<<"$said")" = "$expected" ] || fail "$user $*: said '$said', expected '$expected'"
    echo "$user $*: $(tail -n 1 <<<"$said")"
    printf '%s\n' "$said"
}
step "${prefix}a" recorded exam "$programs" 100001 >/dev/null
step "${prefix}b" recorded exam "$programs" 100002 >/dev/null
step "${prefix}m" "results: 100002" delete "$programs" 100001 >/dev/null
step "${prefix}m" saved edit "$programs" >/dev/null
step "${prefix}a" recorded exam "$programs" 100003 >/dev/null

echo "== an outsider sits an exam through the exam recorder"
started=$(date +%s%N)
step "$outsider" recorded exam "$programs" 100004 >/dev/null
taken=$(( ($(date +%s%N) - started) / 1000000 ))
# The outsider answers the first answer each time: wrong wherever another one is correct.
QT_QPA_PLATFORM=offscreen "$scratch/window-tool" check-record "$data" 100004 Ann Lee "$taken" \
    || fail "the outsider's result is not as taken"

echo "== an outsider sits an exam in the installed Questionnaire"
if command -v xvfb-run >/dev/null && command -v dbus-run-session >/dev/null && command -v xdotool >/dev/null \
    && /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    install -m 0644 "$e2e/desktop.py" "$e2e/screen_driver.py" "$e2e/road_layout.py" "$e2e/verdicts.py" \
        "$e2e/exam_through_the_recorder.py" "$scratch"
    started=$(date +%s%N)
    said=$(as "$outsider" xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" dbus-run-session -- \
        /usr/bin/python3 "$scratch/exam_through_the_recorder.py" "$programs" 100007 2>&1) \
        || fail "the outsider's exam in Questionnaire: $said"
    taken=$(( ($(date +%s%N) - started) / 1000000 ))
    [ "$(tail -n 1 <<<"$said")" = recorded ] || fail "the outsider's exam in Questionnaire: $said"
    QT_QPA_PLATFORM=offscreen "$scratch/window-tool" check-record "$data" 100007 Ann Lee "$taken" \
        || fail "the outsider's result from Questionnaire is not as taken"
else
    echo "SKIP: xvfb-run, dbus-run-session, xdotool or python3-pyatspi missing: no exam in the real window"
fi

echo "== the outsider speaking to the recorder directly"
recorder() {
    # shellcheck disable=SC2059 # the requests, with their tabs and line ends
    printf "$1" | as "$outsider" "$programs/exam-recorder" | tail -n 1 | cut -f 1
}
[ "$(recorder 'begin\t100005\tEve\tOut\td/M/yyyy\nanswer\t1\t0\n')" = refused ] \
    || fail "the recorder took an answer out of order"
[ "$(recorder 'begin\t100005\tEve\tOut\td/M/yyyy\nanswer\t0\t0\nanswer\t0\t0\n')" = refused ] \
    || fail "the recorder took a question twice"
[ "$(recorder 'begin\t100005\tEve\tOut\td/M/yyyy\nrecord\n')" = refused ] \
    || fail "the recorder recorded an exam before its last answer"
[ "$(recorder 'begin\t100005\tEve\tOut\t3/4/2024\n')" = refused ] \
    || fail "the recorder took a date for a date pattern"
! grep -q Eve "$data/teststaken.dat" || fail "the outsider's refused requests left a result"

echo "== without the recorder the outsider is refused"
mv "$programs/use-exam-recorder" "$scratch/use-exam-recorder"
refused=$(step "$outsider" "not started" exam "$programs" 100006)
grep -q "message: The exam cannot start, because your result could not be saved: .*Permission denied.* $data; the administrator can give you access" <<<"$refused" \
    || fail "the outsider was told: $refused"
mv "$scratch/use-exam-recorder" "$programs/use-exam-recorder"
for file in "$data"/*; do
    case $(basename "$file") in
    questions.dat | teststaken.dat) ;;
    *) fail "$file was left behind" ;;
    esac
    [ "$(stat -c %G "$file")" = "$group" ] && (( (8#$(stat -c %a "$file") & 8#060) == 8#060 )) \
        || fail "$file is $(stat -c '%U:%G %a' "$file")"
done
[ "$(as "${prefix}a" timeout 5 "$programs/Resultor" >/dev/null 2>&1; echo $?)" = 124 ] \
    || fail "the installed Resultor did not start for a member"

echo "== the outsider reads nothing"
for file in questions.dat teststaken.dat; do
    if said=$(as "$outsider" cat "$data/$file" 2>&1); then
        fail "the outsider could read $file"
    fi
    grep -q "Permission denied" <<<"$said" || fail "reading $file told the outsider: $said"
done
for export in "$programs/Resultor --export-csv -" "$programs/Quizsmith --export -"; do
    # shellcheck disable=SC2086 # the program and its options
    if said=$(as "$outsider" $export 2>&1); then
        fail "the outsider could run $export: $said"
    fi
    grep -q "Permission denied" <<<"$said" || fail "$export told the outsider: $said"
done
as "${prefix}a" "$programs/Resultor" --export-csv - | grep -q 100003 \
    || fail "a member could not export the results"

echo "== an upgrade"
rm "$programs/use-exam-recorder" # the administrator turned the recorder off
chmod 2775 "$data" # as earlier versions made it
chmod 0664 "$data/questions.dat"
mv "$data/teststaken.dat" "$programs/teststaken.dat" # as an earlier version kept it
cp "$programs/teststaken.dat" "$scratch/results.dat"
cp "$data/questions.dat" "$scratch/bank.dat"
dpkg_waiting -i "$package" >"$scratch/dpkg.log" 2>&1 \
    || { cat "$scratch/dpkg.log" >&2; fail "dpkg -i over the installation failed"; }
[ "$(stat -c '%a' "$data")" = 2770 ] || fail "the upgrade left $data at $(stat -c '%a' "$data")"
[ "$(stat -c '%a' "$data/questions.dat")" = 660 ] || fail "the upgrade left the bank at $(stat -c '%a' "$data/questions.dat")"
grep -q "$data is now mode 2770 (it was 2775)" "$scratch/dpkg.log" || fail "the upgrade did not say what it narrowed"
[ ! -e "$programs/use-exam-recorder" ] || fail "the upgrade turned the exam recorder on again"
[ "$(stat -c '%U:%G %a' "$programs/exam-recorder")" = "root:$group 2755" ] \
    || fail "after the upgrade the exam recorder is $(stat -c '%U:%G %a' "$programs/exam-recorder")"
cmp "$scratch/bank.dat" "$data/questions.dat" || fail "the upgrade changed the bank"
cmp "$scratch/results.dat" "$data/teststaken.dat" || fail "the results beside the programs did not move over"
[ ! -e "$programs/teststaken.dat" ] || fail "the results stayed beside the programs"
[ "$(stat -c '%G' "$data/teststaken.dat")" = "$group" ] || fail "the moved results are not the group's"

echo "== an upgrade over modes an administrator chose"
chmod 2750 "$data"
chmod 0640 "$data/questions.dat"
chmod 0664 "$data/teststaken.dat"
chgrp root "$data/teststaken.dat"
DEBIAN_FRONTEND=noninteractive dpkg -i "$package" >"$scratch/dpkg.log" 2>&1 \
    || { cat "$scratch/dpkg.log" >&2; fail "dpkg -i over the installation failed"; }
[ "$(stat -c '%a' "$data")" = 2750 ] || fail "the upgrade changed the chosen mode of $data"
[ "$(stat -c '%a' "$data/questions.dat")" = 640 ] || fail "the upgrade changed the chosen mode of the bank"
[ "$(stat -c '%G %a' "$data/teststaken.dat")" = "root 664" ] || fail "the upgrade changed a file of another group"
chmod 2770 "$data"

echo "== a purge"
said=$(dpkg_waiting --purge exam-suite) || fail "dpkg --purge failed: $said"
grep -q "kept in $data" <<<"$said" || fail "the purge did not say where the data are: $said"
cmp "$scratch/bank.dat" "$data/questions.dat" || fail "the purge changed the bank"
[ ! -e "$programs" ] || fail "$programs is left after the purge: $(ls -A "$programs")"
! dpkg-statoverride --list "$programs/exam-recorder" >/dev/null || fail "the purge left the exam recorder's override"

echo "PASS: the installed package shared by its group"
