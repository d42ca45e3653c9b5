#!/usr/bin/env python3
"""clang-tidy on the sources, one process for each file, several at once,
and only on the files whose inputs changed since they were last found clean.

    tidy.py --tool CLANG_TIDY --database DIR --stamps DIR [--jobs N]
            [--tidy-arg=ARG]... FILE...

Each run is CLANG_TIDY -p DIR ARG... FILE, with the compile commands of
DIR/compile_commands.json; N of them run at once (by default, one for each
processor). A file found clean gets a stamp in the stamps folder, with what
that verdict rests on: the tool (its version and its file), the ARGs, the
file's compile command, every .clang-tidy from the file's folder up to the
root, this script, and the contents of the file and of every header it
includes, as the compiler of its compile command lists them with -M, system
headers too. A file whose stamp still matches all of that is not checked
again: the same tool on the same inputs gives the same verdict. A file that
is checked loses its stamp first, and gets one again only when clang-tidy
passes it, so a file with findings is checked, and fails, every time until
it is clean. The status is 0 only when every file checked passed.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile


def sha256_of(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            h.update(block)
    return h.hexdigest()


class Contents:
    """The hash of each file's contents, read once in a run; None for a
    file that cannot be read."""

    def __init__(self):
        self.known = {}

    def __call__(self, path):
        if path not in self.known:
            try:
                self.known[path] = sha256_of(path)
            except OSError:
                self.known[path] = None
        return self.known[path]


def tool_identity(tool):
    said = subprocess.run([tool, "--version"], capture_output=True, text=True, timeout=60).stdout
    real = os.path.realpath(shutil.which(tool) or tool)
    info = os.stat(real)
    return f"{said}\n{real} {info.st_size} {info.st_mtime_ns}"


def config_files(path):
    """Every .clang-tidy that clang-tidy may read for the file, nearest first."""
    found = []
    folder = os.path.dirname(os.path.abspath(path))
    while True:
        candidate = os.path.join(folder, ".clang-tidy")
        if os.path.isfile(candidate):
            found.append(candidate)
        parent = os.path.dirname(folder)
        if parent == folder:
            return found
        folder = parent


def compile_commands(database):
    with open(os.path.join(database, "compile_commands.json")) as f:
        entries = json.load(f)
    commands = {}
    for entry in entries:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        commands.setdefault(path, entry)
    return commands


def dependency_command(entry):
    """The compile command, made to list the file's headers on stdout (and
    to write no object, nor the build's own dependency file)."""
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept = []
    skip = False
    for word in words:
        if skip:
            skip = False
        elif word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif word not in ("-c", "-MD", "-MMD", "-MP", "-MG") and not word.startswith(("-o", "-MF", "-MT", "-MQ")):
            kept.append(word)
    return kept[:1] + ["-M"] + kept[1:]


def parse_dependencies(text):
    """The prerequisites of a make rule as the compiler writes it."""
    text = text.replace("\\\n", " ")
    _, _, after = text.partition(": ")
    words = re.findall(r"(?:\\.|[^\s\\])+", after)
    return [re.sub(r"\\(.)", r"\1", w).replace("$$", "$") for w in words]


def stamp_path(stamps, path):
    name = hashlib.sha256(path.encode()).hexdigest()[:16]
    return os.path.join(stamps, f"{name}-{os.path.basename(path)}.stamp")


def read_stamp(stamps, path):
    try:
        with open(stamp_path(stamps, path)) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def write_stamp(stamps, path, stamp):
    os.makedirs(stamps, exist_ok=True)
    fd, scratch = tempfile.mkstemp(dir=stamps, suffix=".new")
    with os.fdopen(fd, "w") as f:
        json.dump(stamp, f, indent=1, sort_keys=True)
    os.replace(scratch, stamp_path(stamps, path))


def drop_stamp(stamps, path):
    try:
        os.remove(stamp_path(stamps, path))
    except FileNotFoundError:
        pass


def key_of(common, entry, path, contents):
    configs = {c: contents(c) for c in config_files(path)}
    return hashlib.sha256(json.dumps([common, entry, configs], sort_keys=True).encode()).hexdigest()


def still_clean(stamp, key, contents):
    return (stamp is not None and stamp.get("key") == key and stamp.get("inputs")
            and all(contents(p) == h for p, h in stamp["inputs"].items()))


def check(path, entry, key, options, stamps):
    """clang-tidy on one file: (passed, what it said, a note)."""
    drop_stamp(stamps, path)
    inputs = None
    note = ""
    if entry is None:
        note = "not in the compile commands: checked every time\n"
    else:
        listed = subprocess.run(dependency_command(entry), cwd=entry["directory"], capture_output=True,
                                text=True, timeout=300)
        if listed.returncode == 0:
            # Read before clang-tidy runs: a file changed while it runs is
            # then a changed input next time.
            fresh = Contents()
            named = parse_dependencies(listed.stdout)
            inputs = {p: fresh(p) for p in (os.path.normpath(os.path.join(entry["directory"], n)) for n in named)}
            if path not in inputs or None in inputs.values():
                inputs = None
        if inputs is None:
            note = f"its headers could not be listed: checked every time\n{listed.stderr}"
    done = subprocess.run([options.tool, *options.args, path], capture_output=True, text=True, timeout=300)
    passed = done.returncode == 0
    if passed and inputs is not None:
        write_stamp(stamps, path, {"file": path, "key": key, "inputs": inputs})
    said = done.stdout + done.stderr if not passed else ""
    return passed, said, note


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--database", required=True)
    parser.add_argument("--stamps", required=True)
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--tidy-arg", action="append", default=[])
    parser.add_argument("files", nargs="+")
    options = parser.parse_args()
    options.args = ["-p", options.database, *options.tidy_arg]
    files = [os.path.abspath(f) for f in options.files]

    with open(os.path.abspath(__file__), "rb") as f:
        script = hashlib.sha256(f.read()).hexdigest()
    common = [tool_identity(options.tool), options.args, script]
    commands = compile_commands(options.database)
    contents = Contents()
    keys = {p: key_of(common, commands.get(p), p, contents) for p in files}
    stale = [p for p in files if commands.get(p) is None
             or not still_clean(read_stamp(options.stamps, p), keys[p], contents)]

    failed = []
    with concurrent.futures.ThreadPoolExecutor(max(1, options.jobs)) as pool:
        runs = {p: pool.submit(check, p, commands.get(p), keys[p], options, options.stamps) for p in stale}
        for path in stale:
            passed, said, note = runs[path].result()
            print(f"{'passed' if passed else 'FAILED'}: {path}", flush=True)
            if note:
                print(note, end="", flush=True)
            if not passed:
                failed.append(path)
                print(said, end="", flush=True)
    print(f"clang-tidy: {len(stale)} of {len(files)} files checked, {len(files) - len(stale)} unchanged since "
          f"they were found clean; {len(failed)} with findings{': ' if failed else ''}{' '.join(failed)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
