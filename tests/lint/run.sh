#!/bin/sh
# Runs a clang lint tool on the sources, if it is a version the sources are
# kept clean for: another version has checks and a layout of its own, and its
# verdict would be about the tool, not the sources. That case is skipped
# (status 77), with the version named, never passed.
#   run.sh TOOL COMMAND...   (COMMAND runs TOOL)
tool=$1
shift
major=$("$tool" --version | sed -n 's/.*version \([0-9][0-9]*\)\..*/\1/p' | head -n 1)
if [ -z "$major" ] || [ "$major" -lt 14 ] || [ "$major" -gt 19 ]; then
    echo "skipped: $tool is version ${major:-unknown}; the sources are linted with versions 14 to 19"
    exit 77
fi
exec "$@"
