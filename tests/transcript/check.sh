#!/bin/sh
# Runs vectores with NAME.in as its input and its output in a file, and
# compares what it wrote with NAME.out byte for byte, and what it said on
# standard error with NAME.err (nothing, where there is none). NAME.env, when
# present, holds the locale to run in, one of those in LOCPATH (tests/locales).
# A failure names the program and the transcript it was given, and shows
# what the program said on standard error (with an exit status of 127 or
# 126, that is the program not found or not runnable), or the lines of what
# it wrote that differ from what was expected.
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

# How the file $1, expected, and $2, what the program wrote, differ: as
# diff -u shows it, each line with its number, and then, where the text
# cannot show the difference (bytes that do not print, a line's end, blanks
# at its end), the bytes of the lines that differ, the first 20, as od -c
# gives them. $3 and $4 name the two files.
show_difference() {
    rm -f "$work/changed"
    diff -a -u --label "$3" --label "$4" "$1" "$2" | awk -v changed="$work/changed" '
        NR <= 2 { print; next }
        /^@@/ { split($2, was, ","); split($3, now, ","); old = -was[1]; new = now[1] + 0; print; next }
        /^-/ { printf "-%3d|%s\n", old, substr($0, 2); print "- " old++ >changed; next }
        /^\+/ { printf "+%3d|%s\n", new, substr($0, 2); print "+ " new++ >changed; next }
        /^ / { printf " %3d|%s\n", old++, substr($0, 2); new++; next }
        { print }' >&2
    [ -f "$work/changed" ] || return 0
    hidden=no
    while read -r mark number; do
        file=$1
        [ "$mark" = + ] && file=$2
        sed -n "${number}p" "$file" >"$work/line"
        if [ "$(wc -l <"$work/line")" -eq 0 ] || grep -q '[[:blank:]]$' "$work/line" ||
            LC_ALL=C.UTF-8 grep -a -q -v -x '[[:print:]]*' "$work/line"; then
            hidden=yes
        fi
    done <"$work/changed"
    [ $hidden = yes ] || return 0
    echo "the bytes of the lines that differ (od -c):" >&2
    head -n 20 "$work/changed" | while read -r mark number; do
        file=$1
        [ "$mark" = + ] && file=$2
        sed -n "${number}p" "$file" | od -An -c | sed "1s/^/$mark$(printf %3d "$number")|/; 1!s/^/     /" >&2
    done
    more=$(($(wc -l <"$work/changed") - 20))
    [ $more -le 0 ] || echo "(and $more lines more)" >&2
}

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
    echo "$run: output differs from $name.out (- expected, + actual):" >&2
    show_difference "$here/$name.out" "$work/actual" "$name.out" "what $program wrote"
    show_said
    exit 1
fi
expected_said=/dev/null
[ -f "$here/$name.err" ] && expected_said="$here/$name.err"
if ! cmp -s "$work/said" "$expected_said"; then
    echo "$run: standard error differs from ${expected_said##*/} (- expected, + actual):" >&2
    show_difference "$expected_said" "$work/said" "${expected_said##*/}" "what $program wrote on standard error"
    exit 1
fi
