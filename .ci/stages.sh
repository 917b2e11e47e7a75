# The named stages of a long command: a line where each one starts, a line with its duration
# where it ends, and a table of them all when the command ends. A stage that fails ends the
# command there (the commands run under `set -e`), and the table names it. Sourced by quickstart
# and .ci/run:
#
#   stages_begin TITLE      the table, titled TITLE, is printed when the shell exits
#   stage NAME COMMAND...   runs COMMAND as the stage NAME
#
# Where EXAM_STAGE_LOG names a file, every stage is also appended to it as a line of its name,
# its seconds and its outcome (tab-separated), so that .ci/run can sum up both its commands.

stage_title=
stage_lines=
stage_current=
stage_started=0

# "4 min 12 s", or "12 s".
stage_duration() {
    if [ "$1" -ge 60 ]; then
        echo "$(($1 / 60)) min $(($1 % 60)) s"
    else
        echo "$1 s"
    fi
}

# stage_record NAME SECONDS OUTCOME
stage_record() {
    local line
    line=$(printf '%s\t%s\t%s' "$1" "$2" "$3")
    stage_lines+=$line$'\n'
    if [ -n "${EXAM_STAGE_LOG:-}" ]; then
        echo "$line" >>"$EXAM_STAGE_LOG"
    fi
}

# Prints TITLE and the stages read from the standard input, with their total.
stage_table() {
    local name seconds outcome total=0
    echo "== $1 =="
    while IFS=$'\t' read -r name seconds outcome; do
        [ -n "$name" ] || continue
        total=$((total + seconds))
        if [ "$outcome" = passed ]; then
            printf '  %-34s %s\n' "$name" "$(stage_duration "$seconds")"
        else
            printf '  %-34s %s\n' "$name" "FAILED after $(stage_duration "$seconds")"
        fi
    done
    printf '  %-34s %s\n' total "$(stage_duration "$total")"
}

stage() {
    stage_current=$1
    shift
    stage_started=$SECONDS
    echo "== stage: $stage_current =="
    "$@"
    local took=$((SECONDS - stage_started))
    echo "== $stage_current: $(stage_duration "$took") =="
    stage_record "$stage_current" "$took" passed
    stage_current=
}

# At exit: the stage still running is the one that failed.
stage_end() {
    local status=$?
    if [ -n "$stage_current" ]; then
        local took=$((SECONDS - stage_started))
        echo "== $stage_current: FAILED after $(stage_duration "$took") ==" >&2
        stage_record "$stage_current" "$took" FAILED
    fi
    if [ -n "$stage_lines" ]; then
        echo
        stage_table "$stage_title" <<<"$stage_lines"
    fi
    if [ -n "$stage_current" ]; then
        echo "FAILED in the stage: $stage_current" >&2
    fi
    exit "$status"
}

stages_begin() {
    stage_title=$1
    trap stage_end EXIT
}
