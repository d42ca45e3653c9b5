#!/usr/bin/env python3
"""vectores as a package: its command line, its manual, and what make builds
and installs.

    checks.py --list                                     the names of the tests
    checks.py --source DIR --build DIR PROGRAM NAME      runs one test
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

HELP_START = "Uso: vectores"
UNKNOWN = "vectores: opción no reconocida: «{}»; «vectores --help» muestra el uso.\n"
OPERAND = "vectores: no admite argumentos: «{}»; para leer los números de un archivo: vectores < datos.txt\n"
FULL = "vectores: error de escritura: no queda espacio en el dispositivo\n"
LENGTH = "Ingrese el tamaño que tendrán los vectores:   "


class Failure(AssertionError):
    pass


def run(program, args, env=None, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE):
    return subprocess.run([program, *args], stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                          env=env, timeout=10)


def version_of_cmake(source):
    with open(os.path.join(source, "CMakeLists.txt")) as f:
        return re.search(r"project\(vectores VERSION ([0-9.]+)", f.read()).group(1)


# The command line.

# (arguments, exit status, what standard output starts with, standard error)
OPTION_CASES = [
    (["--help"], 0, HELP_START, ""),
    (["--he"], 0, HELP_START, ""),                  # abbreviated
    (["--help", "extra"], 0, HELP_START, ""),       # met before the operand matters
    (["extra", "--help"], 0, HELP_START, ""),
    (["--help", "--bogus"], 0, HELP_START, ""),     # acted on when met
    (["--version"], 0, "vectores {version}\n", ""),
    (["--ver", "-x"], 0, "vectores {version}\n", ""),
    (["--bogus"], 2, "", UNKNOWN.format("--bogus")),
    (["--bogus", "--help"], 2, "", UNKNOWN.format("--bogus")),
    (["-h"], 2, "", UNKNOWN.format("-h")),          # there are no short options
    (["-xy"], 2, "", UNKNOWN.format("-xy")),
    (["extra", "-xy"], 2, "", UNKNOWN.format("-xy")),
    (["-x", "-xz"], 2, "", UNKNOWN.format("-x")),
    (["--help=x"], 2, "", UNKNOWN.format("--help=x")),
    (["--version="], 2, "", UNKNOWN.format("--version=")),
    (["datos.txt"], 2, "", OPERAND.format("datos.txt")),
    (["uno", "dos"], 2, "", OPERAND.format("uno")),
    (["-"], 2, "", OPERAND.format("-")),
    (["--", "--help"], 2, "", OPERAND.format("--help")),
    (["--"], 0, LENGTH, ""),                        # the run itself, with no input
    (["--bog\x1b[2J"], 2, "", UNKNOWN.format("--bog?[2J")),  # no argument drives the terminal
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
    with tempfile.TemporaryDirectory() as locales:
        made = subprocess.run(["localedef", "-c", "-i", "C", "-f", "ISO-8859-1", f"{locales}/C.ISO-8859-1"],
                              capture_output=True)
        if made.returncode not in (0, 1) or not os.path.isdir(f"{locales}/C.ISO-8859-1"):
            raise Failure(f"localedef could not make C.ISO-8859-1: {made.stderr.decode()}")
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
    done = subprocess.run(f"exec {program} --version >&-", shell=True, stderr=subprocess.PIPE, timeout=10)
    if done.returncode != 1 or done.stderr.decode() != "vectores: error de escritura: descriptor de archivo no válido\n":
        raise Failure(f"closed output: status {done.returncode}, stderr {done.stderr!r}")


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
                                      env=dict(os.environ, TERM="xterm"), timeout=10)
                calls = open(trace.name).read()
        finally:
            os.close(leader)
            os.close(follower)
        if done.returncode != 0:
            raise Failure(f"{option}: status {done.returncode}, {done.stderr.decode()}")
        for sign in ("/dev/tty", "terminfo", "libtinfo", "SIGINT", "SIGTSTP", "TCSETS"):
            if sign in calls:
                raise Failure(f"{option} touched the terminal ({sign}):\n{calls}")


# The manual.

def test_manual(program, source, build):
    page = os.path.join(source, "man", "vectores.1")
    env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80")
    lint = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, timeout=30)
    if lint.returncode != 0 or lint.stderr:
        raise Failure(f"man --warnings: status {lint.returncode}\n{lint.stderr.decode()}")
    with open(page) as f:
        text = f.read()
    sections = [s.strip('"') for s in re.findall(r"^\.SH (.*)$", text, re.M)]
    expected = ["NOMBRE", "SINOPSIS", "DESCRIPCIÓN", "OPCIONES", "ESTADO DE SALIDA", "ENTORNO", "ARCHIVOS",
                "EJEMPLOS", "VÉASE TAMBIÉN"]
    if sections != expected:
        raise Failure(f"sections {sections}, expected {expected}")


def test_versions_agree(program, source, build):
    version = version_of_cmake(source)
    said = run(program, ["--version"]).stdout.decode()
    with open(os.path.join(source, "debian", "changelog")) as f:
        packaged = re.match(r"vectores \(([^)]+)\)", f.readline()).group(1)
    with open(os.path.join(source, "man", "vectores.1")) as f:
        manual = re.search(r'^\.TH .*"vectores ([0-9.]+)"', f.read(), re.M).group(1)
    if (said, packaged, manual) != (f"vectores {version}\n", version, version):
        raise Failure(f"CMake {version}, --version {said!r}, debian/changelog {packaged}, manual {manual}")


# What make does.

def make(source, *args, env=None):
    done = subprocess.run(["make", "-C", source, "--no-print-directory", *args], capture_output=True,
                          text=True, env=env, timeout=600)
    return done


def test_install_and_uninstall(program, source, build):
    with tempfile.TemporaryDirectory() as root:
        where = ["BUILD=" + build, "PREFIX=/opt/v", "DESTDIR=" + root]
        files = [f"{root}/opt/v/bin/vectores", f"{root}/opt/v/share/man/man1/vectores.1"]
        for target in ("install", "install-strip"):
            done = make(source, target, *where)
            if done.returncode != 0:
                raise Failure(f"make {target}: {done.stdout}{done.stderr}")
            missing = [f for f in files if not os.path.isfile(f)]
            if missing:
                raise Failure(f"make {target} did not install {missing}")
        sections = subprocess.run(["readelf", "-S", files[0]], capture_output=True, text=True).stdout
        if ".symtab" in sections:
            raise Failure("make install-strip left the symbol table in the program")
        installed = subprocess.run([files[0], "--version"], capture_output=True, text=True)
        if installed.stdout != f"vectores {version_of_cmake(source)}\n":
            raise Failure(f"the installed program says {installed.stdout!r}")
        done = make(source, "uninstall", *where)
        left = [f for f in files if os.path.exists(f)]
        if done.returncode != 0 or left:
            raise Failure(f"make uninstall: status {done.returncode}, left {left}\n{done.stderr}")


def test_dist(program, source, build):
    with tempfile.TemporaryDirectory() as out:
        done = make(source, "dist", "BUILD=" + out)
        version = version_of_cmake(source)
        tarball = os.path.join(out, f"vectores-{version}.tar.gz")
        if done.returncode != 0 or not os.path.isfile(tarball):
            raise Failure(f"make dist: {done.stdout}{done.stderr}")
        names = subprocess.run(["tar", "-tzf", tarball], capture_output=True, text=True).stdout.split()
        for name in ("CMakeLists.txt", "Makefile", "LICENSE", "debian/rules", "console/console.h"):
            if f"vectores-{version}/{name}" not in names:
                raise Failure(f"{name} missing from {tarball}")


def test_build_tree_and_jobs(program, source, build):
    """A configure that fails leaves nothing stuck, and make -j2 runs two
    compile steps at once through make's own jobserver, with no warning."""
    with tempfile.TemporaryDirectory() as tree:
        failed = make(source, "build", "BUILD=" + tree, env=dict(os.environ, CXX="/bin/false"))
        if failed.returncode == 0:
            raise Failure("a configure with a compiler that fails succeeded")
        log = os.path.join(tree, "compiles")
        wrapper = os.path.join(tree, "c++")
        with open(wrapper, "w") as f:
            # Each compile step notes when it starts and ends, by the clock.
            f.write(f"#!/bin/sh\nstart=$(date +%s.%N)\nc++ \"$@\"; status=$?\n"
                    f"echo \"$start $(date +%s.%N)\" >> {log}\nexit $status\n")
        os.chmod(wrapper, 0o755)
        done = make(source, "-j2", "build", "BUILD=" + tree, env=dict(os.environ, CXX=wrapper))
        if done.returncode != 0:
            raise Failure(f"make -j2 after the failed configure: {done.stdout}{done.stderr}")
        warnings = [line for line in (done.stdout + done.stderr).splitlines() if "warning:" in line]
        if warnings:
            raise Failure("make -j2 warned:\n" + "\n".join(warnings))
        with open(log) as f:
            spans = sorted(tuple(map(float, line.split())) for line in f)
        overlapping = any(later[0] < earlier[1] for earlier, later in zip(spans, spans[1:]))
        if not overlapping:
            raise Failure(f"no two compile steps overlapped: {spans}")


TESTS = {name[len("test_"):]: f for name, f in sorted(globals().items()) if name.startswith("test_")}


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(TESTS))
        return 0
    args = sys.argv[1:]
    source = args[args.index("--source") + 1]
    build = args[args.index("--build") + 1]
    program, name = args[-2], args[-1]
    try:
        TESTS[name](os.path.abspath(program), source, build)
    except (Failure, subprocess.TimeoutExpired) as e:
        print(f"FAIL {name}: {e}", file=sys.stderr)
        return 1
    print(f"ok {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
