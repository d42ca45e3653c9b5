#!/bin/sh
# Makes the test locales in DIR, so that the tests need none installed: a
# single-byte charset for each kind of terminal the program converts for,
# ISO-8859-8, whose bidi marks are format characters, and EUC-JP, a charset
# of characters of more than one byte other than UTF-8.
#   make.sh DIR
set -u
dir=$1
mkdir -p "$dir"
for charset in ISO-8859-1 ISO-8859-8 IBM437 KOI8-R EUC-JP; do
    [ -d "$dir/C.$charset" ] && continue
    # localedef exits 1 for mere warnings; the locale is there all the same.
    localedef -c -i C -f "$charset" "$dir/C.$charset" >/dev/null 2>&1
    [ -d "$dir/C.$charset" ] || { echo "localedef could not make C.$charset" >&2; exit 1; }
done
