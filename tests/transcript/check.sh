#!/bin/sh
# Runs vectores with NAME.in as its input and its output in a file, and
# compares what it wrote with NAME.out byte for byte, and what it said on
# standard error with NAME.err (nothing, where there is none). NAME.env, when
# present, holds the locale to run in, one of those in LOCPATH (tests/locales).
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
if [ "$status" -ne 0 ]; then
    echo "exit status $status, expected 0" >&2
    exit 1
fi
if ! cmp -s "$work/actual" "$here/$name.out"; then
    echo "output differs from $name.out (expected, then actual):" >&2
    od -c "$here/$name.out" >"$work/expected.od"
    od -c "$work/actual" >"$work/actual.od"
    diff "$work/expected.od" "$work/actual.od" >&2
    exit 1
fi
expected_said=/dev/null
[ -f "$here/$name.err" ] && expected_said="$here/$name.err"
if ! cmp -s "$work/said" "$expected_said"; then
    echo "standard error differs from ${expected_said##*/} (expected, then actual):" >&2
    cat "$expected_said" "$work/said" >&2
    exit 1
fi
