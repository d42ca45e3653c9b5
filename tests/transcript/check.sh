#!/bin/sh
# Runs vectores with NAME.in as its input and its output in a file, and
# compares what it wrote with NAME.out byte for byte. NAME.env, when present,
# holds the locale to run in, one of those in LOCPATH (tests/locales).
set -u
program=$1
name=$2
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

settings=
[ -f "$here/$name.env" ] && settings=$(cat "$here/$name.env")
env -i PATH="$PATH" LOCPATH="${LOCPATH:-}" $settings "$program" <"$here/$name.in" >"$work/actual"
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
