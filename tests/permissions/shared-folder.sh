#!/usr/bin/env bash
# Several real users on one data folder of root:GROUP with mode 2775, each with a umask of 077:
# one appends a result (creating the file when it is absent), one appends another, one removes
# the first result, one saves the bank with a question more, in every one of the 24 orders. Each
# must see the others' data, and afterwards every data file must be readable and writable by the
# group, with the folder's group. A user outside the group is told that no result can be kept.
# Needs root (groupadd, useradd, setpriv); the users and the group are removed again at the end.
#   shared-folder.sh TOOL
set -euo pipefail
source "$(dirname "$0")/throwaway-users.sh"

tool=$1

[ "$(id -u)" -eq 0 ] || skip "needs root to create throwaway users and a group"

# Throwaway names carry the process id, so that runs at the same time keep apart and those of a
# run that was killed can be told from those of a run still going.
prefix=exs$$
group=${prefix}g
members=("${prefix}a" "${prefix}b" "${prefix}c" "${prefix}d")
outsider=${prefix}o
scratch=$(mktemp -d)

remove_throwaways() {
    local pattern=$1 name pid
    for name in $(cut -d: -f1 /etc/passwd | grep -E "^exs[0-9]+[a-z]$" || true); do
        pid=${name#exs}; pid=${pid%?}
        [[ "$name" =~ $pattern ]] || [ ! -d "/proc/$pid" ] || continue
        userdel "$name" 2>/dev/null || true
    done
    for name in $(cut -d: -f1 /etc/group | grep -E "^exs[0-9]+[a-z]$" || true); do
        pid=${name#exs}; pid=${pid%?}
        [[ "$name" =~ $pattern ]] || [ ! -d "/proc/$pid" ] || continue
        groupdel "$name" 2>/dev/null || true
    done
}

cleanup() {
    remove_throwaways "^$prefix"
    rm -rf "$scratch"
}
trap cleanup EXIT
remove_throwaways '^$' # only those whose run has gone

groupadd "$group"
add_users "$group" "$outsider" "${members[@]}"

chmod 0755 "$scratch"
install -m 0755 "$tool" "$scratch/tool"

# as USER COMMAND...: the tool run as that user with a umask that would lock everybody out.
as() {
    local user=$1
    shift
    setpriv --reuid="$user" --regid="$user" --init-groups -- \
        env -i PATH=/usr/bin:/bin ASAN_OPTIONS=detect_leaks=0 \
        /bin/sh -c 'umask 077 && exec "$@"' sh "$scratch/tool" "$@"
}

check_files() {
    local folder=$1 file
    for file in "$folder"/*; do
        case $(basename "$file") in
        questions.dat | teststaken.dat) ;;
        *) fail "$file was left behind" ;;
        esac
        [ "$(stat -c '%G %a' "$file")" = "$group 664" ] \
            || fail "$file is $(stat -c '%U:%G %a' "$file"), not $group 664"
    done
}

orders=0
for first in a b c d; do
    for second in a b c d; do
        for third in a b c d; do
            for fourth in a b c d; do
                order=$first$second$third$fourth
                [ "$(fold -w1 <<<"$order" | sort -u | wc -l)" -eq 4 ] || continue
                folder=$scratch/$order
                install -d -m 2775 -o root -g "$group" "$folder"
                records=()
                questions=0
                for step in $(fold -w1 <<<"$order"); do
                    case $step in
                    a | b)
                        number=10000$([ "$step" = a ] && echo 1 || echo 2)
                        records+=("$number")
                        expected="records: ${records[*]}"
                        seen=$(as "${prefix}$step" append "$folder" "$number") ;;
                    c)
                        if [ ${#records[@]} -eq 0 ]; then
                            expected="records: absent"
                        else
                            records=("${records[@]:1}")
                            expected="records:${records[*]:+ ${records[*]}}"
                        fi
                        seen=$(as "${prefix}c" remove "$folder") ;;
                    d)
                        questions=$((questions + 1))
                        expected="questions: $questions"
                        seen=$(as "${prefix}d" save "$folder") ;;
                    esac
                    [ "$seen" = "$expected" ] || fail "order $order, step $step: saw '$seen', expected '$expected'"
                done
                check_files "$folder"
                as "${prefix}a" check "$folder" >/dev/null || fail "order $order: a member may not record a result"
                if said=$(as "$outsider" check "$folder" 2>&1); then
                    fail "order $order: a user outside the group may record a result"
                fi
                grep -q "Permission denied" <<<"$said" || fail "order $order: the outsider was told '$said'"
                orders=$((orders + 1))
            done
        done
    done
done
[ "$orders" -eq 24 ] || fail "ran $orders orders instead of 24"
echo "PASS: four users in every order of append, append, remove and save"
