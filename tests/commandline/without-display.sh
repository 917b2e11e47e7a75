#!/usr/bin/env bash
# The three programs on a machine without a display, as in a terminal over ssh or under cron:
# --help and --version answer on the standard output and open no window, the commands do their
# work, and nothing but what they were asked for reaches the standard error (no notice of the
# window system, of Qt's runtime folder or of a missing platform).
#   without-display.sh QUESTIONNAIRE RESULTOR QUIZSMITH SCRATCH_FOLDER
set -euo pipefail

questionnaire=$1
resultor=$2
quizsmith=$3
scratch=$4

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch"

# Runs a program with only PATH and HOME from the environment; its outputs land in $scratch.
run() {
    env -i PATH="$PATH" HOME="$scratch" "$@" >"$scratch/out" 2>"$scratch/err"
}

expect_quiet() {
    [ ! -s "$scratch/err" ] || fail "$1 wrote to the standard error: $(cat "$scratch/err")"
}

for program in "$questionnaire" "$resultor" "$quizsmith"; do
    name=$(basename "$program")
    run "$program" --help || fail "$name --help ended with status $?: $(cat "$scratch/err")"
    grep -q -- '--version' "$scratch/out" || fail "$name --help lists no options: $(cat "$scratch/out")"
    expect_quiet "$name --help"
    run "$program" --version || fail "$name --version ended with status $?: $(cat "$scratch/err")"
    grep -qx "$name [0-9.]*" "$scratch/out" || fail "$name --version printed: $(cat "$scratch/out")"
    expect_quiet "$name --version"
done

# Questionnaire has no commands: another argument is refused, without a window.
if run "$questionnaire" --export-csv -; then
    fail "Questionnaire took an argument it has no use for"
fi
grep -q "no arguments are taken but --help and --version\|Unknown option" "$scratch/err" \
    || fail "Questionnaire's refusal says: $(cat "$scratch/err")"

# The commands themselves, on the programs' own data folder, which the build has filled.
run "$resultor" --export-csv - || fail "resultor --export-csv - failed: $(cat "$scratch/err")"
expect_quiet "resultor --export-csv -"
run "$resultor" --export-xlsx "$scratch/results.xlsx" || fail "resultor --export-xlsx failed: $(cat "$scratch/err")"
expect_quiet "resultor --export-xlsx"
head -c 2 "$scratch/results.xlsx" | grep -q 'PK' || fail "resultor --export-xlsx wrote no workbook"
run "$resultor" --report "$scratch/report.pdf" || fail "resultor --report failed: $(cat "$scratch/err")"
expect_quiet "resultor --report"
head -c 5 "$scratch/report.pdf" | grep -q '%PDF-' || fail "resultor --report wrote no PDF"
run "$quizsmith" --export - || fail "quizsmith --export - failed: $(cat "$scratch/err")"
grep -q '^Q: ' "$scratch/out" || fail "quizsmith --export - wrote no questions"
expect_quiet "quizsmith --export -"
echo "all three programs answer without a display"
