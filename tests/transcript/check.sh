#!/bin/sh
# Runs vectores with NAME.in as its input and its output in a file, and
# compares what it wrote with NAME.out byte for byte, and what it said on
# standard error with NAME.err (nothing, where there is none). NAME.env, when
# present, holds the locale to run in, one of those in LOCPATH (tests/locales).
# A failure names the program and the transcript it was given, and shows
# what the program said on standard error: with an exit status of 127 or
# 126, that is the program not found or not runnable.
set -u
program=$1
name=$2
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

settings=
[ -f "$here/$name.env" ] && settings=$(cat "$here/$name.env")
env -i PATH="$PATH" LOCPATH="${LOCPATH:-}" $settings "$program" <"$here/$name.in" >"$work/actual" 2>"$work/said"
status=$?
run="$program < $here/$name.in"

# What the program wrote on standard error, when it wrote anything.
show_said() {
    if [ -s "$work/said" ]; then
        echo "what it wrote on standard error:" >&2
        cat "$work/said" >&2
    fi
}

if [ "$status" -ne 0 ]; then
    echo "$run: exit status $status, expected 0" >&2
    show_said
    exit 1
fi
if ! cmp -s "$work/actual" "$here/$name.out"; then
    echo "$run: output differs from $name.out (expected, then actual):" >&2
    od -c "$here/$name.out" >"$work/expected.od"
    od -c "$work/actual" >"$work/actual.od"
    diff "$work/expected.od" "$work/actual.od" >&2
    show_said
    exit 1
fi
expected_said=/dev/null
[ -f "$here/$name.err" ] && expected_said="$here/$name.err"
if ! cmp -s "$work/said" "$expected_said"; then
    echo "$run: standard error differs from ${expected_said##*/} (expected, then actual):" >&2
    cat "$expected_said" "$work/said" >&2
    exit 1
fi
