# Sourced by the tests that run programs as real users.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The status that CTest counts as skipped (SKIP_RETURN_CODE), with the reason.
skip() {
    echo "SKIP: $*"
    exit 77
}

# add_users GROUP OUTSIDER MEMBER...: throwaway accounts without a home or a login shell, each with
# a group of its own; the members also in GROUP, the outsider in no other group.
add_users() {
    local group=$1 outsider=$2 user
    shift 2
    for user in "$@"; do
        useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin --user-group -G "$group" "$user"
    done
    useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin --user-group "$outsider"
}

# remove_users GROUP USER...: the accounts and the group gone again, as far as they were made.
remove_users() {
    local group=$1 user
    shift
    for user in "$@"; do
        userdel "$user" 2>/dev/null || true
    done
    groupdel "$group" 2>/dev/null || true
}
