#!/usr/bin/env python3
"""vectores as a user meets it from the shell: its command line, the messages
it writes on standard error, and its version.

    command_line.py --list                                     the names of the tests
    command_line.py --source DIR --build DIR PROGRAM NAME      runs one test
"""

import os
import re
import shlex
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from package_tests import Failure, run_tests, version_of_cmake  # noqa: E402

HELP_START = "Uso: vectores"
UNKNOWN = "vectores: opción no reconocida: «{}»; «vectores --help» muestra el uso\n"
NEEDLESS = "vectores: la opción «{}» no admite argumentos; «vectores --help» muestra el uso\n"
VERSION = ("vectores {version}\n"
           "Copyright (C) 2026 Los autores de vectores\n"
           "Licencia MIT (Expat): <https://opensource.org/license/mit>.\n"
           "Este programa es software libre: puede modificarlo y redistribuirlo.\n"
           "No hay NINGUNA GARANTÍA, en la medida en que lo permita la ley.\n")
OPERAND = "vectores: no admite argumentos: «{}»; para leer los números de un archivo: vectores < datos.txt\n"
FULL = "vectores: error de escritura: no queda espacio en el dispositivo\n"
FULL_FILE = "vectores: error de escritura: archivo demasiado grande\n"
LENGTH = "Ingrese el tamaño que tendrán los vectores:   "
ENDED = "vectores: la entrada terminó antes del tamaño: los vectores quedan vacíos\n"


def run(program, args, env=None, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE):
    return subprocess.run([program, *args], stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                          env=env, timeout=10)


# The command line.

# (arguments, exit status, what standard output starts with, standard error)
OPTION_CASES = [
    (["--help"], 0, HELP_START, ""),
    (["--he"], 0, HELP_START, ""),                  # abbreviated
    (["--help", "extra"], 0, HELP_START, ""),       # met before the operand matters
    (["extra", "--help"], 0, HELP_START, ""),
    (["--help", "--bogus"], 0, HELP_START, ""),     # acted on when met
    (["--version"], 0, VERSION, ""),
    (["--ver", "-x"], 0, VERSION, ""),
    (["--bogus"], 2, "", UNKNOWN.format("--bogus")),
    (["--bogus", "--help"], 2, "", UNKNOWN.format("--bogus")),
    (["-h"], 2, "", UNKNOWN.format("-h")),          # there are no short options
    (["-xy"], 2, "", UNKNOWN.format("-xy")),
    (["extra", "-xy"], 2, "", UNKNOWN.format("-xy")),
    (["-x", "-xz"], 2, "", UNKNOWN.format("-x")),
    (["--help=x"], 2, "", NEEDLESS.format("--help=x")),
    (["--version="], 2, "", NEEDLESS.format("--version=")),
    (["--he=x", "--bogus"], 2, "", NEEDLESS.format("--he=x")),   # abbreviated, and acted on when met
    (["--bogus=x"], 2, "", UNKNOWN.format("--bogus=x")),
    (["datos.txt"], 2, "", OPERAND.format("datos.txt")),
    (["uno", "dos"], 2, "", OPERAND.format("uno")),
    (["-"], 2, "", OPERAND.format("-")),
    (["--", "--help"], 2, "", OPERAND.format("--help")),
    (["--"], 0, LENGTH, ENDED),                     # the run itself, with no input
    (["--bog\x1b[2J"], 2, "", UNKNOWN.format("--bog?[2J")),  # no argument drives the terminal
    (["--bog\x7f"], 2, "", UNKNOWN.format("--bog?")),          # DEL is a control character too
]


def test_options(program, source, build):
    version = version_of_cmake(source)
    wrong = []
    for args, status, out_start, err in OPTION_CASES:
        out_start = out_start.format(version=version)
        done = run(program, args)
        out, got_err = done.stdout.decode(), done.stderr.decode()
        if done.returncode != status or not out.startswith(out_start) or bool(out) != bool(out_start) \
                or got_err != err:
            wrong.append(f"{args}: status {done.returncode} (expected {status}), "
                         f"stdout {out[:60]!r}, stderr {got_err!r}")
    if wrong:
        raise Failure("\n".join(wrong))


def test_messages_in_the_locale_charset(program, source, build):
    """In a Latin-1 locale the program's own words are converted, and the
    user's argument is named as it was typed, in the user's own bytes."""
    locales = os.environ.get("LOCPATH", "")
    if not os.path.isdir(os.path.join(locales, "C.ISO-8859-1")):
        raise Failure("no C.ISO-8859-1 in LOCPATH (the locales fixture)")
    env = {"PATH": os.environ["PATH"], "LOCPATH": locales, "LC_ALL": "C.ISO-8859-1"}
    done = subprocess.run([program, b"--a\xf1o"], stdin=subprocess.DEVNULL, capture_output=True,
                          env=env, timeout=10)
    expected = UNKNOWN.format("--a\xf1o").encode("latin-1")
    if done.returncode != 2 or done.stderr != expected:
        raise Failure(f"status {done.returncode}, stderr {done.stderr!r}, expected {expected!r}")
    done = subprocess.run([program, "--help"], capture_output=True, env=env, timeout=10)
    if "intersección".encode("latin-1") not in done.stdout:
        raise Failure(f"--help not in Latin-1: {done.stdout[:200]!r}")


def test_write_errors_are_said(program, source, build):
    with open("/dev/full", "wb") as full:
        for args in ([], ["--help"], ["--version"]):
            done = run(program, args, stdout=full)
            if done.returncode != 1 or done.stderr.decode() != FULL:
                raise Failure(f"{args} > /dev/full: status {done.returncode}, stderr {done.stderr!r}")
    done = subprocess.run(f"exec {shlex.quote(program)} --version >&-", shell=True, stderr=subprocess.PIPE, timeout=10)
    if done.returncode != 1 or done.stderr.decode() != "vectores: error de escritura: descriptor de archivo no válido\n":
        raise Failure(f"closed output: status {done.returncode}, stderr {done.stderr!r}")


# Each message of the write-error table, by the error the first write gets:
# (how the error is made, what the program says).
WRITE_ERRORS = [
    ("EFBIG", "archivo demasiado grande"),      # a file size limit, SIGXFSZ ignored
    ("EDQUOT", "se ha excedido la cuota de disco"),
    ("EIO", "error de entrada/salida"),
]


def test_write_error_messages(program, source, build):
    import resource
    import signal
    wrong = []
    for error, said in WRITE_ERRORS:
        with tempfile.TemporaryFile() as out:
            if error == "EFBIG":
                def limited():
                    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                    resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))
                done = subprocess.run([program, "--version"], stdout=out, stderr=subprocess.PIPE,
                                      preexec_fn=limited, timeout=10)
            else:  # the first write fails so; the complaint, the second, goes out
                done = subprocess.run(["strace", "-o", "/dev/null", "-e", f"inject=write:error={error}:when=1",
                                       program, "--version"], stdout=out, stderr=subprocess.PIPE,
                                      env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"), timeout=10)
        expected = f"vectores: error de escritura: {said}\n"
        if done.returncode != 1 or done.stderr.decode() != expected:
            wrong.append(f"{error}: status {done.returncode}, stderr {done.stderr.decode()!r}")
    if wrong:
        raise Failure("\n".join(wrong))


def test_write_error_at_the_last_flush(program, source, build):
    """The screens into a file whose size limit (SIGXFSZ ignored) lets every
    write but the last through: the error the last flush meets is the run's,
    said as any other. The limit inside the last write cuts it short, and
    the rest of it fails; a limit that takes it all fails nothing."""
    import resource
    import signal
    numbers = b"20\n" + b" ".join(str(v).encode() for v in range(1, 41)) + b"\n"

    def written(limit=None):
        def limited():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            if limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        with tempfile.TemporaryFile() as given, tempfile.TemporaryFile() as out, \
                tempfile.NamedTemporaryFile() as trace:
            given.write(numbers)
            given.seek(0)
            command = [program] if limit is not None else ["strace", "-o", trace.name, "-e", "trace=write",
                                                           "-s", "0", program]
            done = subprocess.run(command, stdin=given, stdout=out, stderr=subprocess.PIPE, preexec_fn=limited,
                                  start_new_session=True, env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"),
                                  timeout=10)
            writes = [int(w) for w in re.findall(r"^write\(1, .*\) += (\d+)$", open(trace.name).read(), re.M)]
            return done, writes, os.fstat(out.fileno()).st_size

    done, writes, total = written()
    if done.returncode != 0 or len(writes) < 2 or sum(writes) != total:
        raise Failure(f"the unlimited run: status {done.returncode}, writes {writes}, {total} bytes")
    wrong = []
    for limit, status, err in ((total, 0, ""), (total - writes[-1], 1, FULL_FILE), (total - 1, 1, FULL_FILE)):
        done, _, size = written(limit)
        if (done.returncode, done.stderr.decode(), size) != (status, err, limit):
            wrong.append(f"limit {limit} of {total}: status {done.returncode}, stderr {done.stderr!r}, "
                         f"{size} bytes written")
    if wrong:
        raise Failure("\n".join(wrong))


def test_help_touches_no_terminal(program, source, build):
    """--help and --version on a terminal: no terminfo, no /dev/tty, no
    handlers, no change to the terminal's settings."""
    import pty
    for option in ("--help", "--version"):
        leader, follower = pty.openpty()
        try:
            with tempfile.NamedTemporaryFile() as trace:
                done = subprocess.run(["strace", "-f", "-o", trace.name, "-e",
                                       "trace=openat,open,rt_sigaction,ioctl", program, option],
                                      stdin=follower, stdout=follower, stderr=subprocess.PIPE,
                                      # LeakSanitizer cannot work under ptrace
                                      env=dict(os.environ, TERM="xterm", ASAN_OPTIONS="detect_leaks=0"),
                                      timeout=10)
                calls = open(trace.name).read()
        finally:
            os.close(leader)
            os.close(follower)
        if done.returncode != 0:
            raise Failure(f"{option}: status {done.returncode}, {done.stderr.decode()}")
        for sign in ("/dev/tty", "terminfo", "libtinfo", "SIGINT", "SIGTSTP", "TCSETS"):
            if sign in calls:
                raise Failure(f"{option} touched the terminal ({sign}):\n{calls}")


def test_versions_agree(program, source, build):
    version = version_of_cmake(source)
    said = run(program, ["--version"]).stdout.decode().split("\n")[0]
    with open(os.path.join(source, "debian", "changelog")) as f:
        packaged = re.match(r"vectores \(([^)]+)\)", f.readline()).group(1)
    with open(os.path.join(source, "man", "vectores.1")) as f:
        manual = re.search(r'^\.TH .*"vectores ([0-9.]+)"', f.read(), re.M).group(1)
    if (said, packaged, manual) != (f"vectores {version}", version, version):
        raise Failure(f"CMake {version}, --version {said!r}, debian/changelog {packaged}, manual {manual}")


if __name__ == "__main__":
    sys.exit(run_tests(globals()))
