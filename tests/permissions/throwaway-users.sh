# Sourced by the tests that run programs as real users.

fail() {
    echo "FAIL: $*" >&2
    exit 1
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
