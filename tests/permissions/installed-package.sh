#!/usr/bin/env bash
# The Debian package installed for real with dpkg and used by throwaway users, in named steps that
# CTest runs as tests of their own, sharing one installation (the fixture installed_package):
#   installed-package.sh STEP BUILD_FOLDER WINDOW_TOOL LINK_RACER STATE_FOLDER
# `install` installs the package and makes the users: two members of the group, an administrator
# in it and an outsider (the fixture's setup); `purge` purges the package, checks what stays, and
# removes everything again (its cleanup). Every other step starts from the data files as the
# installation made them and leaves the installation as it found it. The steps run only as root,
# and only on a machine without the suite, its data folder, its group or the recorder's account.
set -euo pipefail
source "$(dirname "$0")/throwaway-users.sh"

step=$1
build=$2
window_tool=$3
link_racer=$4
state=$5
e2e=$(cd "$(dirname "$0")/../e2e" && pwd)

programs=/usr/lib/exam-suite
data=/var/lib/exam-suite
group=examsuite
account=exam-recorder
recorder_home=/var/lib/exam-recorder
recorder=$programs/exam-recorder
sample=/usr/share/exam-suite/questions.dat
# Runs from two checkouts on one machine would install and purge the one package at once: they
# take turns through this lock, which the install step takes and a process of its own holds until
# the purge step lets it go (or, should the purge never run, for as long as the steps may take).
lock=/tmp/exam-suite-dpkg.lock
lock_hold_seconds=5400

[ "$(id -u)" -eq 0 ] || skip "needs root to install the package and create throwaway users"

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

# The installation that the install step made: its users' prefix, its scratch folder and package.
load_installation() {
    [ -f "$state/installation" ] || skip "the package is not installed: see the output of installed_package_install"
    # shellcheck source=/dev/null
    source "$state/installation"
    members=("${prefix}a" "${prefix}b" "${prefix}m")
    outsider=${prefix}o
}

# run_as USER COMMAND...: the shell it is called in becomes the command, run as that user logged in
# afresh (with the groups of /etc/group); each program on the way replaces the one before, so a
# command started with `run_as ... &` has the pid that $! gives. as USER COMMAND... runs it so.
run_as() {
    local user=$1
    shift
    local home=$scratch/home-$user
    [ -d "$home" ] || install -d -m 0700 -o "$user" -g "$user" "$home"
    exec setpriv --reuid="$user" --regid="$user" --init-groups -- \
        env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
        ASAN_OPTIONS=detect_leaks=0 /bin/sh -c 'umask 077 && exec "$@"' sh "$@"
}
as() (
    run_as "$@"
)

# tool USER EXPECTED COMMAND...: the window tool's last line must be EXPECTED; prints what it said.
tool() {
    local user=$1 expected=$2 said
    shift 2
    said=$(as "$user" "$scratch/window-tool" "$@" 2>"$scratch/stderr") || true
    [ "$(tail -n 1 <<<"$said")" = "$expected" ] || fail "$user $*: said '$said', expected '$expected'"
    echo "$user $*: $(tail -n 1 <<<"$said")" >&2
    printf '%s\n' "$said"
}

# The installation as the package made it, whatever a step before changed: the sample bank and no
# results, the modes, the recorder's override and the settings of the package, the recorder on, no
# recorder still trying to store a sitting and no caller's count of the day.
fresh_data() {
    pkill -KILL -u "$account" -x exam-recorder || true
    mountpoint -q "$data" && umount -l "$data"
    find "$recorder_home" -mindepth 1 -delete
    find "$data" -mindepth 1 -delete
    chmod 2770 "$data"
    install -o root -g "$group" -m 0660 "$sample" "$data/questions.dat"
    chown root:root "$programs"
    chmod 0755 "$programs"
    rm -rf "$programs"/questions.dat* "$programs"/teststaken.dat*
    printf '%s\n' "$data" >"$programs/data-folder"
    : >"$programs/use-exam-recorder"
    if [ "$(dpkg-statoverride --list "$recorder")" != "$account $group 6755 $recorder" ]; then
        dpkg-statoverride --remove "$recorder" >/dev/null 2>&1 || true
        dpkg-statoverride --update --add "$account" "$group" 6755 "$recorder"
    fi
}

# How many questions the installation's bank has: its first two bytes, little-endian. (Asking the
# recorder would begin a sitting, which it keeps.)
bank_size() {
    od -An -tu2 -N2 --endian=little "$data/questions.dat" | tr -d ' '
}

# ask_recorder USER REQUESTS [REDIRECTIONS...]: the recorder's last reply to the requests (printf
# escapes), its first field only.
ask_recorder() {
    # shellcheck disable=SC2059 # the requests, with their tabs and line ends
    printf "$2" | as "$1" "$recorder" | tail -n 1 | cut -f 1
}

# refusal USER REQUESTS SHELL-SETUP: what the recorder says on its standard error when it does
# not run; its standard output must stay empty.
refusal() {
    local said
    # shellcheck disable=SC2059
    said=$(printf "$2" | as "$1" /bin/sh -c "$3 exec $recorder" 2>&1 >"$scratch/replies") && fail "the recorder ran: $said"
    [ ! -s "$scratch/replies" ] || fail "the recorder replied: $(cat "$scratch/replies")"
    printf '%s\n' "$said"
}

Begin='begin\t100005\tEve\tOut\n'

# first_answers: the requests (printf escapes) of a sitting begun with $Begin that gives the first
# answer to every question of the bank and goes on after each, up to the summary.
first_answers() {
    local requests=$Begin question
    for question in $(seq 0 $(($(bank_size) - 1))); do
        requests="${requests}answer\t$question\t0\ncontinue\t$question\n"
    done
    printf '%s' "$requests"
}

# open_sitting USER: the recorder run as USER in the background, its sitting begun with $Begin and
# left open: its requests go through descriptor 8 (closing it ends the recorder), and its pid is
# put in $process, which the caller declares local.
open_sitting() {
    local requests=$scratch/requests replies=$scratch/replies
    rm -f "$requests" "$replies"
    mkfifo -m 0600 "$requests"
    run_as "$1" "$recorder" <"$requests" >"$replies" &
    process=$!
    exec 8>"$requests"
    # shellcheck disable=SC2059 # the request, with its tabs and line end
    printf "$Begin" >&8
    for _ in $(seq 100); do
        [ -s "$replies" ] && break
        sleep 0.1
    done
    grep -q '^question	0	' "$replies" || fail "the recorder of $1 did not begin: $(cat "$replies")"
}

step_install() {
    # What a run before left that the purge step of this one must not take for its own.
    rm -rf "$state"
    command -v dpkg >/dev/null && command -v cpack >/dev/null || skip "needs dpkg and cpack"
    local descriptor held=
    for descriptor in /proc/$$/fd/*; do
        [ "$(readlink "$descriptor")" = "$lock" ] && held=yes
    done
    if [ -z "$held" ]; then
        exec 9>>"$lock"
        flock -w 1800 9 || fail "another run held $lock for 30 minutes"
    fi
    if dpkg-query -W -f='${Status}' exam-suite 2>/dev/null | grep -q 'ok installed'; then
        skip "exam-suite is installed on this machine; its data are left alone"
    fi
    for path in "$programs" "$data" "$recorder_home"; do
        [ ! -e "$path" ] || skip "$path exists on this machine; it is left alone"
    done
    ! getent group "$group" >/dev/null || skip "the group $group exists on this machine; it is left alone"
    ! getent passwd "$account" >/dev/null || skip "the account $account exists on this machine; it is left alone"

    mkdir -p "$state"
    prefix=exi$$
    scratch=$(mktemp -d)
    chmod 0755 "$scratch"
    local holder=
    if [ -z "$held" ]; then
        # The lock goes with this descriptor to a process that outlives the step.
        setsid sleep "$lock_hold_seconds" </dev/null >/dev/null 2>&1 &
        holder=$!
    fi
    printf 'prefix=%s\nscratch=%s\nholder=%s\npackage=\n' "$prefix" "$scratch" "$holder" >"$state/installation"

    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1 \
        || { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
    package=$(echo "$scratch"/cpack/exam-suite_*.deb)
    sed -i "s|^package=.*|package=$package|" "$state/installation"
    dpkg_waiting -i "$package" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg -i failed"; }
    cat "$scratch/dpkg.log"
    add_users "$group" "${prefix}o" "${prefix}a" "${prefix}b" "${prefix}m"
    install -m 0755 "$window_tool" "$scratch/window-tool"
    install -m 0755 "$link_racer" "$scratch/link-racer"
    echo "PASS: the package is installed and its users are made"
}

step_layout() {
    local gid entry
    gid=$(getent group "$group" | cut -d: -f3) || fail "postinst did not create the group $group"
    [ "$gid" -lt 1000 ] || fail "$group is no system group (gid $gid)"
    entry=$(getent passwd "$account") || fail "postinst did not create the account $account"
    IFS=: read -r _ _ uid account_gid _ home shell <<<"$entry"
    [ "$uid" -lt 1000 ] || fail "$account is no system account (uid $uid)"
    [ "$account_gid" = "$gid" ] || fail "the primary group of $account is $account_gid, not $group"
    [ "$home:$shell" = "$recorder_home:/usr/sbin/nologin" ] || fail "$account has the home $home and the shell $shell"
    [ "$(stat -c '%U:%G %a' "$recorder_home")" = "$account:$group 700" ] \
        || fail "$recorder_home is $(stat -c '%U:%G %a' "$recorder_home")"
    [ "$(stat -c '%U:%G %a' "$data")" = "root:$group 2770" ] || fail "$data is $(stat -c '%U:%G %a' "$data")"
    cmp "$data/questions.dat" "$sample" || fail "postinst did not place the sample bank"
    [ "$(stat -c '%U:%G %a' "$data/questions.dat")" = "root:$group 660" ] \
        || fail "the sample bank is $(stat -c '%U:%G %a' "$data/questions.dat")"
    [ "$(cat "$programs/data-folder")" = "$data" ] || fail "the setting names $(cat "$programs/data-folder")"
    [ "$(stat -c '%U:%G %a' "$programs")" = "root:root 755" ] || fail "$programs is $(stat -c '%U:%G %a' "$programs")"
    [ "$(stat -c '%U:%G %a' "$recorder")" = "$account:$group 6755" ] \
        || fail "the exam recorder is $(stat -c '%U:%G %a' "$recorder")"
    [ "$(dpkg-statoverride --list "$recorder")" = "$account $group 6755 $recorder" ] \
        || fail "the recorder's override is $(dpkg-statoverride --list "$recorder")"
    [ "$(stat -c '%U:%G %a' "$programs/exam-suite-setup")" = "root:root 755" ] \
        || fail "exam-suite-setup is $(stat -c '%U:%G %a' "$programs/exam-suite-setup")"
    [ -f "$programs/use-exam-recorder" ] || fail "postinst did not turn the exam recorder on"
    for launcher in questionnaire resultor quizsmith; do
        page=$(man -w "$launcher" 2>/dev/null) || fail "man $launcher finds no manual page"
        [ "$page" = "/usr/share/man/man1/$launcher.1.gz" ] || fail "man $launcher finds $page"
        MANWIDTH=80 man "$launcher" 2>/dev/null | grep -q '^OPTIONS' || fail "man $launcher shows no options"
    done
    echo "PASS: the installation's accounts, folders, modes, settings and manual pages"
}

step_program_files() {
    safe_path() {
        local path=$1
        while :; do
            [ "$(stat -c %U "$path")" = root ] || fail "$path belongs to $(stat -c %U "$path")"
            if [ ! -L "$path" ]; then
                local mode
                mode=$(stat -c %a "$path")
                # Others may write to a folder above only where its sticky bit keeps their entries apart.
                if (((8#$mode & 8#022) != 0)) && { [ -f "$path" ] || (((8#$mode & 8#1000) == 0)); }; then
                    fail "$path has the mode $mode"
                fi
            fi
            [ "$path" = / ] && return
            path=$(dirname "$path")
        done
    }
    while read -r path; do
        # The recorder belongs to its own account by the override; its folder is root's.
        [ "$path" = "$recorder" ] && path=$programs
        safe_path "$path"
    done < <(dpkg -L exam-suite; echo "$programs/data-folder")
    for attempt in "touch $programs/planted" "mkdir $programs/platforms" "mv $programs/Questionnaire $programs/old" \
        "cp /bin/true $programs/Resultor" "rm -f $programs/data-folder" "cp /bin/true $recorder"; do
        if as "${prefix}m" $attempt 2>/dev/null; then
            fail "a member of $group could: $attempt"
        fi
    done
    echo "PASS: nobody but root can change a program file"
}

step_members() {
    fresh_data
    tool "${prefix}a" recorded exam "$programs" 100001 >/dev/null
    tool "${prefix}b" recorded exam "$programs" 100002 >/dev/null
    tool "${prefix}m" "results: 100002" delete "$programs" 100001 >/dev/null
    tool "${prefix}m" saved edit "$programs" >/dev/null
    tool "${prefix}a" recorded exam "$programs" 100003 >/dev/null
    as "${prefix}a" "$programs/Resultor" --export-csv - | grep -q 100003 || fail "a member could not export the results"
    [ "$(as "${prefix}a" timeout 5 "$programs/Resultor" >/dev/null 2>&1; echo $?)" = 124 ] \
        || fail "the installed Resultor did not start for a member"
    local file
    for file in "$data"/*; do
        case $(basename "$file") in
        questions.dat | teststaken.dat) ;;
        *) fail "$file was left behind" ;;
        esac
        [ "$(stat -c %G "$file")" = "$group" ] && (((8#$(stat -c %a "$file") & 8#060) == 8#060)) \
            || fail "$file is $(stat -c '%U:%G %a' "$file")"
    done
    echo "PASS: two members and an administrator share the data folder"
}

step_outsider_recorder() {
    fresh_data
    local started taken
    started=$(date +%s%N)
    tool "$outsider" recorded exam "$programs" 100004 >/dev/null
    taken=$((($(date +%s%N) - started) / 1000000))
    # The outsider answers the first answer each time: wrong wherever another one is correct.
    QT_QPA_PLATFORM=offscreen "$scratch/window-tool" check-record "$data" 100004 Ann Lee "$taken" \
        || fail "the outsider's result is not as taken"
    # The recorder made the results file: it is the recorder's account's and the group's.
    [ "$(stat -c '%U:%G %a' "$data/teststaken.dat")" = "$account:$group 660" ] \
        || fail "the results file the recorder made is $(stat -c '%U:%G %a' "$data/teststaken.dat")"
    echo "PASS: an outsider sits an exam through the exam recorder, which owns the results file it makes"
}

step_recorder_closed_output() {
    fresh_data
    local requests
    requests=$(first_answers)
    # The system's loader opens a set-id program's closed standard output on /dev/null for reading.
    printf "${requests}record\n" | as "$outsider" /bin/sh -c "exec $recorder >&-" \
        || fail "the recorder with its standard output closed ended with $?"
    QT_QPA_PLATFORM=offscreen "$scratch/window-tool" check-record "$data" 100005 Eve Out 600000 \
        || fail "the exam with the standard output closed was not recorded"
    echo "PASS: a caller that closed its standard output still has its exam recorded"
}

step_outsider_window() {
    if ! command -v xvfb-run >/dev/null || ! command -v dbus-run-session >/dev/null \
        || ! command -v xdotool >/dev/null || ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
        skip "xvfb-run, dbus-run-session, xdotool or python3-pyatspi missing: no exam in the real window"
    fi
    fresh_data
    install -m 0644 "$e2e/desktop.py" "$e2e/screen_driver.py" "$e2e/road_layout.py" "$e2e/verdicts.py" \
        "$e2e/exam_through_the_recorder.py" "$scratch"
    local started said taken
    started=$(date +%s%N)
    said=$(as "$outsider" xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" dbus-run-session -- \
        /usr/bin/python3 "$scratch/exam_through_the_recorder.py" "$programs" 100007 2>&1) \
        || fail "the outsider's exam in Questionnaire: $said"
    taken=$((($(date +%s%N) - started) / 1000000))
    [ "$(tail -n 1 <<<"$said")" = recorded ] || fail "the outsider's exam in Questionnaire: $said"
    QT_QPA_PLATFORM=offscreen "$scratch/window-tool" check-record "$data" 100007 Ann Lee "$taken" \
        || fail "the outsider's result from Questionnaire is not as taken"
    echo "PASS: an outsider sits an exam in the installed Questionnaire"
}

# Requests out of turn are refused, and do not discard the sitting they were sent in: each sitting
# begun is stored when its caller goes. A date pattern is no longer the caller's to send.
step_recorder_refusals() {
    fresh_data
    [ "$(ask_recorder "$outsider" 'begin\t100005\tEve\tOut\td/M/yyyy\n')" = refused ] \
        || fail "the recorder took a date pattern from its caller"
    [ ! -e "$data/teststaken.dat" ] || fail "a refused sign-in left a result"
    [ "$(ask_recorder "$outsider" "${Begin}answer\t1\t0\n")" = refused ] || fail "the recorder took an answer out of order"
    [ "$(ask_recorder "$outsider" "${Begin}answer\t0\t0\nanswer\t0\t0\n")" = refused ] \
        || fail "the recorder took a question twice"
    [ "$(ask_recorder "$outsider" "${Begin}record\n")" = refused ] || fail "the recorder recorded an exam before its last answer"
    local count
    count=$(od -An -tu2 -N2 --endian=little "$data/teststaken.dat" | tr -d ' ')
    [ "$count" = 3 ] || fail "the three sittings begun left $count results"
    echo "PASS: the recorder refuses every request out of turn, and keeps the sitting it came in"
}

step_recorder_off() {
    fresh_data
    rm "$programs/use-exam-recorder"
    local refused
    refused=$(tool "$outsider" "not started" exam "$programs" 100006)
    grep -q "message: The exam cannot start, because your result could not be saved: .*Permission denied.* $data; the administrator can give you access" <<<"$refused" \
        || fail "the outsider was told: $refused"
    echo "PASS: without the recorder the outsider is refused at the sign-in"
}

step_outsider_reads_nothing() {
    fresh_data
    tool "${prefix}a" recorded exam "$programs" 100001 >/dev/null
    local file said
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
    echo "PASS: the outsider reads neither data file nor an export"
}

# The caller can neither stop nor end its recorder, nor trace it or change its limits: it runs as
# the recorder's account in a session of its own.
step_recorder_signals() {
    fresh_data
    local process said uid gid
    open_sitting "$outsider"
    uid=$(id -u "$account")
    gid=$(getent group "$group" | cut -d: -f3)
    grep -q "^Uid:	$uid	$uid	$uid	$uid$" "/proc/$process/status" \
        || fail "the recorder runs as $(grep '^Uid:' "/proc/$process/status")"
    grep -q "^Gid:	$gid	$gid	$gid	$gid$" "/proc/$process/status" \
        || fail "the recorder runs in the groups $(grep '^Gid:' "/proc/$process/status")"
    [ "$(ps -o sid= -p "$process" | tr -d ' ')" = "$process" ] || fail "the recorder stays in its caller's session"
    for signal in STOP KILL TERM; do
        said=$(as "$outsider" kill -s "$signal" "$process" 2>&1) && fail "the outsider could send SIG$signal to the recorder"
        grep -q "Operation not permitted" <<<"$said" || fail "SIG$signal told the outsider: $said"
    done
    said=$(as "$outsider" prlimit --pid "$process" --fsize=0 2>&1) && fail "the outsider could lower the recorder's limits"
    grep -q "Operation not permitted" <<<"$said" || fail "prlimit told the outsider: $said"
    said=$(as "$outsider" cat "/proc/$process/environ" 2>&1) && fail "the outsider could read the recorder's environment"
    grep -q "Permission denied" <<<"$said" || fail "reading the recorder's environment told the outsider: $said"
    if command -v strace >/dev/null; then
        said=$(as "$outsider" timeout 5 strace -p "$process" 2>&1) && fail "the outsider could trace the recorder"
        grep -q "Operation not permitted" <<<"$said" || fail "strace told the outsider: $said"
    fi
    grep -q '^State:	[RS]' "/proc/$process/status" || fail "the recorder is $(grep '^State:' "/proc/$process/status")"
    exec 8>&-
    wait "$process" || fail "the recorder ended with $?"
    echo "PASS: the caller cannot stop, end, trace or limit its recorder"
}

step_recorder_limits() {
    fresh_data
    local said
    said=$(refusal "$outsider" "$Begin" "ulimit -f 16 &&")
    grep -q "its limit of file size (RLIMIT_FSIZE) is [0-9]* bytes, and a sitting needs at least" <<<"$said" \
        || fail "a low file size limit: $said"
    said=$(refusal "$outsider" "$Begin" "ulimit -t 3600 &&")
    grep -q "its limit of processor time (RLIMIT_CPU) is 3600 seconds" <<<"$said" || fail "a processor time limit: $said"
    [ ! -e "$data/teststaken.dat" ] || fail "a refused recorder left a result"
    echo "PASS: the recorder refuses limits too low for a sitting, and says which"
}

step_recorder_open_folder() {
    fresh_data
    local said
    chmod 2775 "$data"
    said=$(refusal "$outsider" "$Begin" "")
    grep -q "$data can be read or listed by every user (mode 2775)" <<<"$said" || fail "a data folder of 2775: $said"
    said=$(tool "$outsider" "not started" exam "$programs" 100008)
    grep -q "message: .*$data can be read or listed by every user" <<<"$said" || fail "Questionnaire showed: $said"
    chmod 2770 "$data"
    chmod 0664 "$data/questions.dat"
    said=$(refusal "$outsider" "$Begin" "")
    grep -q "$data/questions.dat is open to every user (mode 0664)" <<<"$said" || fail "a bank of 0664: $said"
    echo "PASS: a data folder or bank that others may read stops the recorder, with the reason"
}

# A setting naming a link that an outsider owns, in /tmp: Resultor, Quizsmith, Questionnaire and
# the recorder all refuse it and name the link.
step_outsider_link() {
    fresh_data
    local link=/tmp/exam-suite-link-$$ said
    as "$outsider" ln -s "$data" "$link"
    printf '%s\n' "$link" >"$programs/data-folder"
    local reason="$link is a symbolic link that belongs to another user"
    said=$(as "${prefix}a" "$programs/Resultor" --export-csv - 2>&1 >/dev/null) || true
    grep -q "$reason" <<<"$said" || fail "Resultor said: $said"
    said=$(as "${prefix}a" "$programs/Quizsmith" --export - 2>&1 >/dev/null) || true
    grep -q "$reason" <<<"$said" || fail "Quizsmith said: $said"
    said=$(refusal "$outsider" "$Begin" "")
    grep -q "$reason" <<<"$said" || fail "the recorder said: $said"
    said=$(tool "$outsider" "not started" exam "$programs" 100009)
    grep -q "message: .*$reason" <<<"$said" || fail "Questionnaire through the recorder showed: $said"
    rm "$programs/use-exam-recorder"
    said=$(tool "${prefix}a" "not started" exam "$programs" 100009)
    grep -q "message: .*$reason" <<<"$said" || fail "Questionnaire showed: $said"
    rm -f "$link"
    echo "PASS: a setting through an outsider's link is refused, naming the link"
}

# The data folder is a share mounted over a folder that holds an old results file; the share goes
# away (a lazy unmount) during the exam. The recorder stores nothing in the old file, and records
# the result on the share once it is back.
step_lazy_unmount() {
    fresh_data
    tool "${prefix}a" recorded exam "$programs" 100010 >/dev/null
    cp -p "$data/teststaken.dat" "$scratch/local-results"
    local share=$scratch/share reply position
    rm -rf "$share"
    install -d -o root -g "$group" -m 2770 "$share"
    install -o root -g "$group" -m 0660 "$sample" "$share/questions.dat"
    mount --bind "$share" "$data" || skip "this machine does not let root bind-mount a folder"
    trap 'mountpoint -q "$data" && umount -l "$data"; true' EXIT
    coproc RECORDER { as "$outsider" "$recorder"; }
    ask() {
        printf "$1" >&"${RECORDER[1]}"
        IFS= read -r -t 30 reply <&"${RECORDER[0]}" || fail "the recorder did not answer $1"
    }
    ask 'begin\t100011\tEve\tOut\n'
    while [[ $reply == question* ]]; do
        position=$(cut -f 2 <<<"$reply")
        ask "answer\t$position\t0\n"
        [[ $reply == wrong* ]] && ask "continue\t$position\n"
    done
    [[ $reply == summary* ]] || { umount -l "$data"; fail "the exam did not reach its summary: $reply"; }
    umount -l "$data"
    ask 'record\n'
    [[ $reply == not-recorded$'\t'* ]] || fail "the recorder answered $reply with the share gone"
    cmp "$scratch/local-results" "$data/teststaken.dat" || fail "the recorder wrote into the results file the share hid"
    mount --bind "$share" "$data"
    ask 'record\n'
    umount -l "$data"
    [[ $reply == recorded* ]] || fail "once the share was back the recorder answered $reply"
    eval "exec ${RECORDER[1]}>&-"
    QT_QPA_PLATFORM=offscreen "$scratch/window-tool" check-record "$share" 100011 Eve Out 600000 \
        || fail "the result is not on the share"
    cmp "$scratch/local-results" "$data/teststaken.dat" || fail "the old results file changed"
    echo "PASS: the lazy unmount stores nothing locally, and the result goes to the share once it is back"
}

# A member swaps links, hard links, pipes and folders with a file of the mode earlier versions gave,
# as fast as the system swaps names, at each name the install steps work on in the data folder and
# in the programs' folder (group-writable, as earlier versions left it), while the steps run 200
# times and dpkg configures the package three times. No file outside the data folder changes owner,
# group or mode, and nothing appears in a folder a link leads to.
step_postinst_race() {
    fresh_data
    local bait=$scratch/bait member=${prefix}m stamp=$scratch/race-start failures=0
    rm -rf "$bait"
    install -d -m 0700 "$bait" "$bait/folder"
    printf secret >"$bait/secret"
    chmod 0600 "$bait/secret"
    install -o root -g "$group" -m 0664 /dev/null "$bait/shared"
    as "$member" /bin/sh -c "umask 002 && : >$data/own && chmod 0664 $data/own"
    snapshot() {
        find "$bait" "$data/own" /etc/shadow /etc/passwd -printf '%p %U %G %m\n' | sort
        find "$programs" -mindepth 1 -maxdepth 1 ! -name 'questions.dat*' ! -name 'teststaken.dat*' \
            -printf '%p %U %G %m\n' | sort
    }
    local before
    before=$(snapshot)
    touch "$stamp"
    open_programs() {
        chown root:"$group" "$programs"
        chmod 2775 "$programs"
    }
    open_programs
    run_as "$member" "$scratch/link-racer" "$bait/shared" "$bait/folder" "$data/own" "$data/questions.dat" \
        "$data/teststaken.dat" "$programs/questions.dat" "$programs/teststaken.dat" </dev/null >/dev/null 2>&1 &
    racer=$!
    trap 'kill -TERM "$racer" 2>/dev/null || true' EXIT
    for _ in $(seq 200); do
        open_programs
        chmod 2775 "$data"
        "$programs/exam-suite-setup" configure --programs="$programs" --data="$data" --sample="$sample" \
            --group="$group" --state="$recorder_home" --recorder="$account" >/dev/null 2>&1 || failures=$((failures + 1))
    done
    for _ in 1 2 3; do
        open_programs
        dpkg_waiting -i "$package" >"$scratch/dpkg.log" 2>&1 || failures=$((failures + 1))
    done
    kill -TERM "$racer"
    wait "$racer" || true
    trap - EXIT
    local after
    after=$(snapshot)
    [ "$after" = "$before" ] || fail "the race changed files outside the data folder: $(diff <(echo "$before") <(echo "$after"))"
    [ "$failures" -eq 0 ] || fail "the install steps failed $failures times under the race"
    local stray
    stray=$(find "$bait" -newer "$stamp" -mindepth 1)
    [ -z "$stray" ] || fail "the race put files into a folder a link led to: $stray"
    [ "$(stat -c '%U:%G %a' "$programs")" = "root:root 755" ] || fail "$programs is $(stat -c '%U:%G %a' "$programs")"
    fresh_data
    echo "PASS: the postinst race widens nothing in 200 runs of the install steps and 3 of dpkg"
}

# The key probe: a caller answers answer 1 everywhere, learns each correct answer from the
# recorder's replies and goes at the summary without asking for the record. The sitting is stored
# all the same, with every answer it gave, and Resultor lists it.
step_key_probe() {
    fresh_data
    local requests
    requests=$(first_answers)
    # shellcheck disable=SC2059 # the requests, with their tabs and line ends
    printf "$requests" | as "$outsider" "$recorder" >"$scratch/replies" || fail "the recorder ended with $?"
    grep -q '^wrong	' "$scratch/replies" || fail "the probe got no correct answer: $(head -n 3 "$scratch/replies")"
    grep -q '^summary	' "$scratch/replies" || fail "the probe did not reach the summary"
    ! grep -q '^recorded	' "$scratch/replies" || fail "the probe asked for no record, yet got one"
    local listed
    listed=$(as "${prefix}a" "$programs/Resultor" --export-csv -) || fail "Resultor could not export the results"
    grep -q '^100005,Eve,Out,' <<<"$listed" || fail "Resultor does not list the probe's sitting: $listed"
    QT_QPA_PLATFORM=offscreen "$scratch/window-tool" check-record "$data" 100005 Eve Out 600000 \
        || fail "the probe's sitting is not stored as it was answered"
    echo "PASS: the key probe that leaves at the summary leaves a result that Resultor lists"
}

# Four callers at once, each beginning sittings in a loop and leaving after the first question: each
# stores no more sittings than the day's number of the installation; a second recorder of a caller
# whose sitting is open is refused.
step_looping_callers() {
    fresh_data
    local per_day=5 loops=12 caller number
    printf '%s\n' "$per_day" >"$programs/sittings-per-day"
    chmod 0644 "$programs/sittings-per-day"
    local callers=("$outsider" "${prefix}a" "${prefix}b" "${prefix}m") numbers=(200001 200002 200003 200004)
    local index pids=()
    for index in 0 1 2 3; do
        (
            for _ in $(seq "$loops"); do
                printf 'begin\t%s\tLoop\tCaller\n' "${numbers[$index]}" | as "${callers[$index]}" "$recorder" \
                    >>"$scratch/loop-$index" 2>&1 || true
            done
        ) &
        pids+=($!)
    done
    wait "${pids[@]}"
    local listed
    listed=$(as "${prefix}a" "$programs/Resultor" --export-csv -) || fail "Resultor could not export the results"
    for index in 0 1 2 3; do
        number=${numbers[$index]}
        local stored
        stored=$(grep -c "^$number," <<<"$listed" || true)
        [ "$stored" -eq "$per_day" ] || fail "caller ${callers[$index]} stored $stored sittings, the day allows $per_day"
        grep -q "^not-begun	none	The exam cannot start, because $per_day exams have been begun under your user account today" \
            "$scratch/loop-$index" || fail "caller ${callers[$index]} was not told of the day's number: $(tail -n 2 "$scratch/loop-$index")"
    done
    rm "$programs/sittings-per-day"

    find "$recorder_home" -mindepth 1 -delete
    local process said
    open_sitting "$outsider"
    said=$(printf "$Begin" | as "$outsider" "$recorder")
    grep -q "^not-begun	none	The exam cannot start, because another exam is open under your user account" <<<"$said" \
        || fail "a second sitting of the same caller began: $said"
    exec 8>&-
    wait "$process" || fail "the first recorder ended with $?"
    echo "PASS: four looping callers store at most the day's number each, and one sitting at a time"
}

# From the version whose recorder was set-group-id only, whose data folder was 2775 with files of
# 0664 and which kept the results beside the programs in a group-writable folder; the
# administrator had turned the recorder off.
step_upgrade() {
    fresh_data
    tool "${prefix}a" recorded exam "$programs" 100001 >/dev/null
    dpkg-statoverride --remove "$recorder"
    dpkg-statoverride --update --add root "$group" 2755 "$recorder"
    rm "$programs/use-exam-recorder"
    chown root:"$group" "$programs"
    chmod 2775 "$programs" "$data"
    chmod 0664 "$data/questions.dat"
    mv "$data/teststaken.dat" "$programs/teststaken.dat"
    cp "$programs/teststaken.dat" "$scratch/results.dat"
    cp "$data/questions.dat" "$scratch/bank.dat"
    dpkg_waiting -i "$package" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg -i over the installation failed"; }
    cat "$scratch/dpkg.log"
    [ "$(stat -c '%a' "$data")" = 2770 ] || fail "the upgrade left $data at $(stat -c '%a' "$data")"
    [ "$(stat -c '%a' "$data/questions.dat")" = 660 ] || fail "the upgrade left the bank at $(stat -c '%a' "$data/questions.dat")"
    grep -q "$data is now mode 2770 (it was 2775)" "$scratch/dpkg.log" || fail "the upgrade did not say what it narrowed"
    [ ! -e "$programs/use-exam-recorder" ] || fail "the upgrade turned the exam recorder on again"
    [ "$(stat -c '%U:%G %a' "$recorder")" = "$account:$group 6755" ] \
        || fail "after the upgrade the exam recorder is $(stat -c '%U:%G %a' "$recorder")"
    grep -q "now runs as the account $account" "$scratch/dpkg.log" || fail "the upgrade did not say that the recorder has its own account"
    [ "$(stat -c '%U:%G %a' "$programs")" = "root:root 755" ] || fail "after the upgrade $programs is $(stat -c '%U:%G %a' "$programs")"
    cmp "$scratch/bank.dat" "$data/questions.dat" || fail "the upgrade changed the bank"
    cmp "$scratch/results.dat" "$data/teststaken.dat" || fail "the results beside the programs did not move over"
    [ ! -e "$programs/teststaken.dat" ] || fail "the results stayed beside the programs"
    [ "$(stat -c '%G' "$data/teststaken.dat")" = "$group" ] || fail "the moved results are not the group's"
    : >"$programs/use-exam-recorder"
    echo "PASS: an upgrade converts the recorder's override, narrows only the modes earlier versions gave, moves the data over"
}

step_upgrade_chosen_modes() {
    fresh_data
    tool "${prefix}a" recorded exam "$programs" 100001 >/dev/null
    chmod 2750 "$data"
    chmod 0640 "$data/questions.dat"
    chmod 0664 "$data/teststaken.dat"
    chgrp root "$data/teststaken.dat"
    dpkg_waiting -i "$package" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg -i over the installation failed"; }
    [ "$(stat -c '%a' "$data")" = 2750 ] || fail "the upgrade changed the chosen mode of $data"
    [ "$(stat -c '%a' "$data/questions.dat")" = 640 ] || fail "the upgrade changed the chosen mode of the bank"
    [ "$(stat -c '%G %a' "$data/teststaken.dat")" = "root 664" ] || fail "the upgrade changed a file of another group"
    echo "PASS: an upgrade keeps the modes an administrator chose"
}

# Steps that need the exam engine shared by Questionnaire and the recorder come here: the key
# probe's abandoned sitting leaving a record that Resultor lists, and four looping callers storing
# at most the daily number of sittings each.

remove_everything() {
    set +e
    dpkg_waiting --purge exam-suite >/dev/null 2>&1 || true
    rm -rf "$data" "$programs" "$recorder_home"
    remove_users "$group" "${members[@]}" "$outsider" "$account"
    rm -rf "$scratch" "$state"
    [ -z "$holder" ] || kill "$holder" 2>/dev/null
    true
}

step_purge() {
    load_installation
    trap remove_everything EXIT
    [ -n "$package" ] && dpkg-query -W -f='${Status}' exam-suite 2>/dev/null | grep -q 'ok installed' \
        || fail "the package was not installed; everything is removed again"
    fresh_data
    cp "$data/questions.dat" "$scratch/bank.dat"
    local said
    said=$(dpkg_waiting --purge exam-suite) || fail "dpkg --purge failed: $said"
    grep -q "kept in $data" <<<"$said" || fail "the purge did not say where the data are: $said"
    cmp "$scratch/bank.dat" "$data/questions.dat" || fail "the purge changed the bank"
    [ ! -e "$programs" ] || fail "$programs is left after the purge: $(ls -A "$programs")"
    ! dpkg-statoverride --list "$recorder" >/dev/null || fail "the purge left the exam recorder's override"
    [ ! -e "$recorder_home" ] || fail "the purge left $recorder_home"
    getent passwd "$account" >/dev/null || fail "the purge removed the account $account"
    getent group "$group" >/dev/null || fail "the purge removed the group $group"
    echo "PASS: a purge leaves the data, the group and the recorder's account, and says where the data are"
}

case $step in
install) step_install ;;
purge) step_purge ;;
*)
    load_installation
    function=step_${step//-/_}
    declare -F "$function" >/dev/null || { echo "no such step: $step" >&2; exit 2; }
    "$function"
    ;;
esac
