#!/bin/sh
# The character tables in console/ are what tools/character-tables writes
# from this machine's Unicode Character Database, so that neither the tables
# nor the tool changes without the other. A database of another version of
# Unicode makes other tables: that case is skipped (status 77), with both
# versions named, never passed.
#   character_tables.sh SOURCE FOLDER   (FOLDER: the database's files)
set -u
source=$1
folder=$2
committed=$source/console/character_tables.h
if [ ! -f "$folder/UnicodeData.txt" ]; then
    echo "FAIL character_tables: no $folder/UnicodeData.txt (Debian's unicode-data package)"
    exit 1
fi
written=$(mktemp)
trap 'rm -f "$written"' EXIT
if ! "$source/tools/character-tables" "$folder" >"$written"; then
    echo "FAIL character_tables: tools/character-tables $folder failed"
    exit 1
fi
version_in() {
    sed -n 's/.*Character Database, version \([0-9.]*\).*/\1/p' "$1"
}
ours=$(version_in "$committed")
theirs=$(version_in "$written")
if [ "$ours" != "$theirs" ]; then
    echo "skipped: the tables are of Unicode $ours, the database in $folder of Unicode $theirs"
    exit 77
fi
if ! diff -u "$committed" "$written"; then
    echo "FAIL character_tables: console/character_tables.h is not what tools/character-tables writes"
    exit 1
fi
