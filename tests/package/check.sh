#!/bin/sh
# The program as a package: its options, and what `make install` puts where.
#   check.sh options PROGRAM
#   check.sh install BUILD_DIR
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

case $1 in
options)
    program=$2
    "$program" --help >"$work/out" 2>"$work/err" || fail "--help exit status $?"
    head -n 1 "$work/out" | grep -q '^Uso: vectores' || fail "--help does not start with the usage"
    grep -q 'intersección' "$work/out" || fail "--help does not say what the program does"
    [ -s "$work/err" ] && fail "--help wrote on standard error"
    [ "$("$program" --version)" = "vectores 1.0.0" ] || fail "--version"
    for wrong in --ayuda -h extra; do
        "$program" "$wrong" </dev/null >"$work/out" 2>"$work/err"
        status=$?
        [ "$status" -eq 2 ] || fail "$wrong: exit status $status, expected 2"
        [ -s "$work/out" ] && fail "$wrong: wrote on standard output (a screen?)"
        [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$wrong: the message is not one line"
        grep -q -- '--help' "$work/err" || fail "$wrong: the message does not name --help"
    done
    ;;
install)
    build=$2
    DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install"
    [ -x "$work/root/usr/bin/vectores" ] || fail "no program in /usr/bin"
    page="$work/root/usr/share/man/man1/vectores.1"
    [ -f "$page" ] || fail "no manual page in /usr/share/man/man1"
    groff -k -ww -man -Tutf8 -z "$page" 2>"$work/lint" || fail "groff failed"
    [ -s "$work/lint" ] && { cat "$work/lint" >&2; fail "groff warnings"; }
    for section in NOMBRE SINOPSIS DESCRIPCIÓN OPCIONES EJEMPLOS "ESTADO DE SALIDA"; do
        grep -q "^\.SH \"*$section\"*\$" "$page" || fail "no section $section"
    done
    ;;
*)
    fail "unknown check $1"
    ;;
esac
