#!/usr/bin/env python3
"""vectores as a package: its manual, and what make builds and installs.

    make.py --list                                     the names of the tests
    make.py --source DIR --build DIR PROGRAM NAME      runs one test
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from package_tests import Failure, make_environment, run_tests, version_of_cmake  # noqa: E402


# The manual.

def test_manual(program, source, build):
    page = os.path.join(source, "man", "vectores.1")
    env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80")
    lint = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, timeout=30)
    if lint.returncode != 0 or lint.stderr:
        raise Failure(f"man --warnings: status {lint.returncode}\n{lint.stderr.decode()}")
    # mandoc's lint, notes of style included: the page as other formatters
    # and man.cgi read it, not only groff.
    if not shutil.which("mandoc"):
        raise Failure("no mandoc on the PATH (make check installs it)")
    lint = subprocess.run(["mandoc", "-Tlint", "-Wall", page], capture_output=True, text=True, env=env, timeout=30)
    if lint.returncode != 0 or lint.stdout or lint.stderr:
        raise Failure(f"mandoc -Tlint: status {lint.returncode}\n{lint.stdout}{lint.stderr}")
    with open(page) as f:
        text = f.read()
    sections = [s.strip('"') for s in re.findall(r"^\.SH (.*)$", text, re.M)]
    expected = ["NOMBRE", "SINOPSIS", "DESCRIPCIÓN", "OPCIONES", "ESTADO DE SALIDA", "ENTORNO", "ARCHIVOS",
                "FALLOS", "EJEMPLOS", "AUTORES", "INFORMAR DE ERRORES", "VÉASE TAMBIÉN"]
    if sections != expected:
        raise Failure(f"sections {sections}, expected {expected}")


# What make does.

def make(source, *args, env=None):
    return subprocess.run(["make", "-C", source, "--no-print-directory", *args], capture_output=True,
                          text=True, env=make_environment(env), timeout=600)


# (make's variables, where the program and its manual go under DESTDIR)
INSTALL_CASES = [
    (["PREFIX=/opt/v"], "/opt/v/bin/vectores", "/opt/v/share/man/man1/vectores.1"),
    (["prefix=/opt/x", "bindir=/opt/x/programas", "mandir=/opt/x/manual"],
     "/opt/x/programas/vectores", "/opt/x/manual/man1/vectores.1"),
    (["prefix=/opt/y", "exec_prefix=/opt/y/e", "datarootdir=/opt/y/d"],
     "/opt/y/e/bin/vectores", "/opt/y/d/man/man1/vectores.1"),
]


def files_under(root):
    return [os.path.join(d, f) for d, _, names in os.walk(root) for f in names]


def test_install_and_uninstall(program, source, build):
    """make install builds in a tree of its own here: the tree under test,
    which other tests are running from, is left as it is. installcheck runs
    what was installed; uninstall leaves no file behind."""
    version = version_of_cmake(source)
    with tempfile.TemporaryDirectory() as tree:
        for variables, program_at, manual_at in INSTALL_CASES:
            for target in ("install", "install-strip"):
                with tempfile.TemporaryDirectory() as root:
                    where = ["BUILD=" + tree, "DESTDIR=" + root, *variables]
                    files = [root + program_at, root + manual_at]
                    done = make(source, target, *where)
                    if done.returncode != 0 or sorted(files_under(root)) != sorted(files):
                        raise Failure(f"make {target} {variables}: status {done.returncode}, installed "
                                      f"{files_under(root)}\n{done.stdout}{done.stderr}")
                    symbols = ".symtab" in subprocess.run(["readelf", "-S", files[0]], capture_output=True,
                                                          text=True).stdout
                    if symbols != (target == "install"):
                        raise Failure(f"make {target}: the symbol table {'left' if symbols else 'gone'}")
                    said = subprocess.run([files[0], "--version"], capture_output=True, text=True).stdout
                    if not said.startswith(f"vectores {version}\n"):
                        raise Failure(f"the installed program says {said!r}")
                    done = make(source, "installcheck", *where)
                    if done.returncode != 0 or "installcheck: example" not in done.stdout:
                        raise Failure(f"make installcheck {variables}: {done.stdout}{done.stderr}")
                    done = make(source, "uninstall", *where)
                    if done.returncode != 0 or files_under(root):
                        raise Failure(f"make uninstall {variables}: status {done.returncode}, "
                                      f"left {files_under(root)}\n{done.stderr}")


def test_installcheck_sees_a_wrong_program(program, source, build):
    """installcheck compares: a program that writes something else fails it."""
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "bin"))
        with open(os.path.join(root, "bin", "vectores"), "w") as f:
            f.write("#!/bin/sh\necho otra cosa\n")
        os.chmod(os.path.join(root, "bin", "vectores"), 0o755)
        done = make(source, "installcheck", "prefix=", "DESTDIR=" + root)
        if done.returncode == 0:
            raise Failure(f"installcheck passed a wrong program:\n{done.stdout}")


def tarball_names(tarball):
    return subprocess.run(["tar", "-tzf", tarball], capture_output=True, text=True).stdout.split()


def test_dist(program, source, build):
    with tempfile.TemporaryDirectory() as out:
        done = make(source, "dist", "BUILD=" + out)
        version = version_of_cmake(source)
        tarball = os.path.join(out, f"vectores-{version}.tar.gz")
        if done.returncode != 0 or not os.path.isfile(tarball):
            raise Failure(f"make dist: {done.stdout}{done.stderr}")
        names = tarball_names(tarball)
        for name in ("CMakeLists.txt", "Makefile", "LICENSE", "debian/rules", "console/console.h"):
            if f"vectores-{version}/{name}" not in names:
                raise Failure(f"{name} missing from {tarball}")


def release_contents(root):
    """A hash of what an unpacked release holds, its build folder aside:
    every name, its kind and mode, and what it holds or points to."""
    import hashlib
    h = hashlib.sha256()
    for folder, dirs, names in os.walk(root):
        if folder == root:
            dirs[:] = [d for d in dirs if d != "build"]
        dirs.sort()
        for name in sorted(dirs + names):
            path = os.path.join(folder, name)
            info = os.lstat(path)
            h.update(f"{os.path.relpath(path, root)}\0{info.st_mode:o}\0".encode())
            if os.path.islink(path):
                h.update(os.readlink(path).encode())
            elif os.path.isfile(path):
                with open(path, "rb") as f:
                    h.update(hashlib.sha256(f.read()).digest())
            h.update(b"\0")
    return h.hexdigest()


def test_release_stands_alone(program, source, build):
    """The tarball of make dist, unpacked inside some other git repository:
    make builds the program there, the unit and transcript tests pass there,
    and its own make dist takes the unpacked files, not that repository.

    The unpacked release and its build trees are kept in the build folder,
    under the hash of the release's contents: the next run with the same
    contents (the same HEAD, whatever is changed and not committed) builds
    and tests in them again, which then has little to build. Other contents
    are unpacked into a new folder, built from nothing; only the latest is
    kept."""
    version = version_of_cmake(source)
    kept = os.path.join(build, "release-stands-alone")
    with tempfile.TemporaryDirectory() as out:
        done = make(source, "dist", "BUILD=" + out)
        if done.returncode != 0:
            raise Failure(f"make dist: {done.stdout}{done.stderr}")
        tarball = os.path.join(out, f"vectores-{version}.tar.gz")
        unpacked = os.path.join(out, "unpacked")
        os.mkdir(unpacked)
        subprocess.run(["tar", "-xzf", tarball, "-C", unpacked], check=True)
        contents = release_contents(os.path.join(unpacked, f"vectores-{version}"))

        outer = os.path.join(kept, contents[:16], "another repository")
        release = os.path.join(outer, f"vectores-{version}")
        if not os.path.isdir(release) or release_contents(release) != contents:
            shutil.rmtree(kept, ignore_errors=True)
            os.makedirs(outer)
            with open(os.path.join(outer, "outer-file"), "w") as f:
                f.write("not the release's\n")
            if shutil.which("git"):
                for command in (["init", "-q"], ["add", "outer-file"],
                                ["-c", "user.name=t", "-c", "user.email=t@t", "commit", "-qm", "outer"]):
                    subprocess.run(["git", *command], cwd=outer, check=True, capture_output=True, timeout=30)
            subprocess.run(["tar", "-xzf", tarball, "-C", outer], check=True)

        done = make(release, "build")
        if done.returncode != 0 or not os.access(os.path.join(release, "build", "vectores"), os.X_OK):
            raise Failure(f"make in the release: {done.stdout}{done.stderr}")
        tree = os.path.join(release, "build", "tests")
        steps = [["cmake", "-S", release, "-B", tree, "-DBUILD_TESTING=ON", "-DVECTORES_TERMINAL_TESTS=OFF",
                  "-DVECTORES_LINT_TESTS=OFF"],
                 ["cmake", "--build", tree, "--parallel", str(os.cpu_count() or 2)],
                 ["ctest", "--test-dir", tree, "-L", "unit|transcript", "--parallel", str(os.cpu_count() or 2)]]
        for step in steps:
            done = subprocess.run(step, capture_output=True, text=True, timeout=600)
            if done.returncode != 0:
                raise Failure(f"{' '.join(step[:2])} in the release: {done.stdout[-3000:]}{done.stderr[-3000:]}")
        if "100% tests passed" not in done.stdout:
            raise Failure(f"ctest in the release ran no test:\n{done.stdout[-3000:]}")

        again = os.path.join(out, "again")
        done = make(release, "dist", "BUILD=" + again)
        names = tarball_names(os.path.join(again, f"vectores-{version}.tar.gz")) if done.returncode == 0 else []
        prefix = f"vectores-{version}/"
        wrong = [n for n in names if not n.startswith(prefix) or n.startswith(prefix + "build/")
                 or "outer-file" in n]
        if done.returncode != 0 or prefix + "CMakeLists.txt" not in names or wrong:
            raise Failure(f"make dist in the release: status {done.returncode}, wrong names {wrong[:10]}\n"
                          f"{done.stderr}")


# (how a compiler that fails is given to make build: its command line, and
#  what the environment adds; MAKEFLAGS as make check CXX=c++ passes it down
#  to the tests, which must not override theirs)
FAILING_COMPILER_CASES = [
    ([], {"CXX": "/bin/false"}),
    ([], {"CXX": "/bin/false", "MAKEFLAGS": " -- CXX=c++"}),
    (["CXX=/bin/false"], {"MAKEFLAGS": " -- CXX=c++"}),
]


def test_build_tree_and_jobs(program, source, build):
    """A configure that fails leaves nothing stuck, and make -j2 runs two
    compile steps at once through make's own jobserver, with no warning."""
    with tempfile.TemporaryDirectory() as tree:
        for variables, given in FAILING_COMPILER_CASES:
            failed = make(source, "build", "BUILD=" + tree, *variables, env=dict(os.environ, **given))
            if failed.returncode == 0:
                raise Failure(f"a configure with a compiler that fails succeeded: {variables} {given}")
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


# tools/configure-tree, with a cmake that only notes that it ran: when a tree
# is configured again, and when it is kept.

FAKE_CMAKE = '#!/bin/sh\necho ran >> "$(dirname "$0")/ran"\n[ -z "$FAIL" ]\n'

# (name, the stamp already there (None: no stamp), the options after TREE,
#  what the environment gives, whether cmake runs, the stamp afterwards)
CONFIGURE_CASES = [
    ("new_tree", None, [], {}, True, "CXX=\nCXXFLAGS=\n"),
    ("kept", "CXX=\nCXXFLAGS=\n", [], {}, False, "CXX=\nCXXFLAGS=\n"),
    ("unset_cxx_keeps_it", "CXX=clang++\nCXXFLAGS=-O1\n", [], {}, False, "CXX=clang++\nCXXFLAGS=-O1\n"),
    ("same_cxx_keeps_it", "CXX=clang++\nCXXFLAGS=\n", [], {"CXX": "clang++"}, False, "CXX=clang++\nCXXFLAGS=\n"),
    ("other_cxx", "CXX=\nCXXFLAGS=\n", [], {"CXX": "clang++"}, True, "CXX=clang++\nCXXFLAGS=\n"),
    ("other_cxxflags", "CXX=g++\nCXXFLAGS=\n", [], {"CXXFLAGS": "-O0 -g"}, True, "CXX=\nCXXFLAGS=-O0 -g\n"),
    ("own_compiler_ignores_cxx", "CXX=\nCXXFLAGS=\n", ["--own-compiler"], {"CXX": "g++"}, False,
     "CXX=\nCXXFLAGS=\n"),
    ("failed_leaves_no_stamp", "CXX=\nCXXFLAGS=\n", [], {"CXX": "clang++", "FAIL": "1"}, True, None),
]


def test_configure_tree(program, source, build):
    wrong = []
    for name, stamp, options, given, runs, after in CONFIGURE_CASES:
        with tempfile.TemporaryDirectory() as machine:
            bin_dir = os.path.join(machine, "bin")
            os.mkdir(bin_dir)
            with open(os.path.join(bin_dir, "cmake"), "w") as f:
                f.write(FAKE_CMAKE)
            os.chmod(os.path.join(bin_dir, "cmake"), 0o755)
            tree = os.path.join(machine, "a tree")
            os.mkdir(tree)
            stamp_file = os.path.join(tree, ".configured")
            if stamp is not None:
                with open(stamp_file, "w") as f:
                    f.write(stamp)
            env = {k: v for k, v in os.environ.items() if k not in ("CXX", "CXXFLAGS")}
            env.update(given, PATH=bin_dir + os.pathsep + os.environ["PATH"])
            done = subprocess.run([os.path.join(source, "tools", "configure-tree"), tree, *options, "-DX=1"],
                                  cwd=source, env=env, capture_output=True, text=True, timeout=30)
            ran = os.path.exists(os.path.join(bin_dir, "ran"))
            got = open(stamp_file).read() if os.path.exists(stamp_file) else None
            if ran != runs or got != after or (done.returncode == 0) != (after is not None):
                wrong.append(f"{name}: status {done.returncode}, cmake ran {ran}, stamp {got!r}")
    if wrong:
        raise Failure("\n".join(wrong))


# tools/check-summary, the last line of make check, on build folders as the
# parts of make check leave them.

def ctest_log(count, failed=(), skipped=()):
    """A log of ctest -O: count tests, those named failed or skipped."""
    text = f"{100 * (count - len(failed)) // count}% tests passed, {len(failed)} tests failed out of {count}\n\n"
    text += "Total Test time (real) =   2.40 sec\n"
    if skipped:
        text += "\nThe following tests did not run:\n" + "".join(f"\t{i:3} - {n} (Skipped)\n"
                                                             for i, n in enumerate(skipped))
    if failed:
        text += "\nThe following tests FAILED:\n" + "".join(f"\t{i:3} - {n} (Failed)\n" for i, n in enumerate(failed))
        text += "Errors while running CTest\n"
    return text


PASSED_TREES = {"check/.configured": "", "check/ctest.log": ctest_log(545), "sanitize/.configured": "",
                "sanitize/ctest.log": ctest_log(370), "fuzz/.configured": "", "fuzz/ctest.log": ctest_log(5)}
DEBS = {"deb/vectores_1.0.0_amd64.changes": "", "deb/vectores_1.0.0_amd64.deb": "",
        "deb/vectores-dbgsym_1.0.0_amd64.deb": ""}

# (name, the files in build/, whether make check failed, the line)
SUMMARY_CASES = [
    ("all_passed", {**PASSED_TREES, "check/ctest.log": ctest_log(545, skipped=["lint.format", "lint.tidy"]),
                    "sanitize/ctest.log": ctest_log(370, skipped=["package.character_tables"]), **DEBS}, False,
     "make check: todo correcto: pasaron 543 pruebas en build/check (2 más se omitieron), 369 en build/sanitize "
     "(1 más se omitió) y 5 de fuzz en build/fuzz, y lintian no encontró errores ni avisos en el paquete "
     "build/deb/vectores_1.0.0_amd64.deb"),
    ("one_test_failed", {**PASSED_TREES, "check/ctest.log": ctest_log(545, failed=["terminal.closing_pause"])}, True,
     "make check: falló 1 de las 545 pruebas de build/check: terminal.closing_pause"),
    # The output of a failed test, in the log, may hold another ctest's.
    ("ctest_inside", {**PASSED_TREES, "check/ctest.log": ctest_log(356, failed=["transcript.example"])
                      + ctest_log(546, failed=["package.release_stands_alone"])}, True,
     "make check: falló 1 de las 546 pruebas de build/check: package.release_stands_alone"),
    ("many_failed_later", {**PASSED_TREES, "fuzz/ctest.log": "",
                           "sanitize/ctest.log": ctest_log(370, failed=[f"unit.t{i}" for i in range(7)])}, True,
     "make check: fallaron 7 de las 370 pruebas de build/sanitize: unit.t0, unit.t1, unit.t2, unit.t3, unit.t4 "
     "y 2 más"),
    ("not_configured", {"check/.configured": "", "check/ctest.log": ctest_log(545)}, True,
     "make check: no se pudo configurar build/sanitize (el error de CMake está más arriba)"),
    ("not_compiled", {"check/.configured": ""}, True,
     "make check: falló la compilación en build/check (el primer error está más arriba)"),
    ("ctest_itself", {**PASSED_TREES, "fuzz/ctest.log": "No tests were found!!!\n"}, True,
     "make check: ctest falló en build/fuzz (su error está más arriba)"),
    ("lintian", {**PASSED_TREES, **DEBS}, True,
     "make check: lintian encontró errores o avisos en build/deb/vectores_1.0.0_amd64.changes (están más arriba)"),
    ("no_package", dict(PASSED_TREES), True,
     "make check: no se pudo hacer el paquete Debian con make deb (el error está más arriba)"),
]


def test_check_summary(program, source, build):
    wrong = []
    for name, files, failed, line in SUMMARY_CASES:
        with tempfile.TemporaryDirectory() as machine:
            for path, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(machine, "build", path)), exist_ok=True)
                with open(os.path.join(machine, "build", path), "w") as f:
                    f.write(text)
            done = subprocess.run([os.path.join(source, "tools", "check-summary"), *(["--failed"] if failed else []),
                                   "build"], cwd=machine, capture_output=True, text=True, timeout=30)
            said = (done.stderr if failed else done.stdout).splitlines()
            if done.returncode != 0 or said != [line] or (done.stdout if failed else done.stderr):
                wrong.append(f"{name}: status {done.returncode}, said {done.stdout!r} {done.stderr!r}")
    if wrong:
        raise Failure("\n".join(wrong))


# The lint runs with the versions the sources are kept clean for, and says
# that it skipped any other: (what --version says, the status expected; the
# command run says 3).
LINT_VERSION_CASES = [
    ("Debian clang-format version 14.0.6", 3),
    ("Ubuntu LLVM version 19.1.7", 3),
    ("clang-format version 13.0.1", 77),
    ("Debian clang-format version 20.1.0 (++20250101)", 77),
    ("something else", 77),
]


def test_lint_versions(program, source, build):
    wrong = []
    with tempfile.TemporaryDirectory() as machine:
        tool = os.path.join(machine, "tool")
        for says, status in LINT_VERSION_CASES:
            with open(tool, "w") as f:
                f.write(f"#!/bin/sh\necho '{says}'\n")
            os.chmod(tool, 0o755)
            done = subprocess.run([os.path.join(source, "tests", "lint", "run.sh"), tool, "sh", "-c", "exit 3"],
                                  capture_output=True, text=True, timeout=10)
            named = status == 3 or "skipped" in done.stdout and "version" in done.stdout
            if done.returncode != status or not named:
                wrong.append(f"{says!r}: status {done.returncode}, said {done.stdout!r}")
    if wrong:
        raise Failure("\n".join(wrong))


# tools/need-packages, on a machine of fake package tools: which packages it
# finds missing, what it says, and what it runs.

FAKE_TOOLS = {
    # Installed: the packages named in the file "installed".
    "dpkg-query": '#!/bin/sh\nfor p in "$@"; do :; done\n'
                  'grep -qx "$p" "$(dirname "$0")/../installed" && echo "install ok installed" || exit 1\n',
    # The status of each package as the file "statuses" says it, "pkg status".
    "dpkg-query-statuses": '#!/bin/sh\nfor p in "$@"; do :; done\n'
                           'sed -n "s/^$p //p" "$(dirname "$0")/../statuses" | grep . || exit 1\n',
    "apt-get": '#!/bin/sh\necho "apt-get $*" >> "$(dirname "$0")/../ran"\necho "Reading package lists..."\n',
    # One that has no package libbar-dev.
    "apt-get-fails": '#!/bin/sh\necho "apt-get $*" >> "$(dirname "$0")/../ran"\n[ "$1" = update ] && exit 0\n'
                     'echo "E: Unable to locate package libbar-dev" >&2\nexit 100\n',
    "sudo": '#!/bin/sh\necho "sudo" >> "$(dirname "$0")/../ran"\nexec "$@"\n',
    "cmake": "#!/bin/sh\n",
}

# (name, the fake tools there, run as root, packages asked for, exit status,
#  what stderr says (a part of each line), what was run)
LOG = ["--log", "build/apt-get.log"]
NEED_CASES = [
    ("all_there", ["dpkg-query", "apt-get"], True, ["libfoo-dev"], 0, [], []),
    ("tool_on_the_path", ["dpkg-query", "apt-get", "cmake"], True, ["cmake"], 0, [], []),
    ("root_installs", ["dpkg-query", "apt-get"], True, ["libfoo-dev", "libbar-dev"], 0,
     ["Faltan los paquetes libbar-dev; se instalan ahora con: apt-get update && apt-get install -y libbar-dev"],
     ["apt-get update -qq", "apt-get install -y -qq --no-install-recommends libbar-dev"]),
    ("user_with_sudo", ["dpkg-query", "apt-get", "sudo"], False, ["libbar-dev"], 0,
     ["se instalan ahora con: sudo apt-get update && sudo apt-get install -y libbar-dev"],
     ["sudo", "apt-get update -qq", "sudo", "apt-get install -y -qq --no-install-recommends libbar-dev"]),
    # With a log, as make has it: apt-get's output goes there, and only a
    # failure shows it, by its end.
    ("root_installs_with_a_log", ["dpkg-query", "apt-get"], True, [*LOG, "libfoo-dev", "libbar-dev"], 0,
     ["Faltan los paquetes libbar-dev; se instalan ahora con: apt-get update && apt-get install -y libbar-dev",
      "lo que escribe apt-get queda en build/apt-get.log", "Instalados los paquetes que faltaban"],
     ["apt-get update", "apt-get install -y --no-install-recommends libbar-dev"]),
    ("user_with_sudo_and_a_log", ["dpkg-query", "apt-get", "sudo"], False, [*LOG, "libbar-dev"], 0,
     ["se instalan ahora con: sudo apt-get update && sudo apt-get install -y libbar-dev",
      "queda en build/apt-get.log", "Instalados"],
     ["sudo", "apt-get update", "sudo", "apt-get install -y --no-install-recommends libbar-dev"]),
    ("install_fails", ["dpkg-query", "apt-get-fails"], True, [*LOG, "libbar-dev"], 100,
     ["Faltan los paquetes libbar-dev;", "queda en build/apt-get.log", "Lo último que escribió apt-get:",
      "    == apt-get update && apt-get install -y libbar-dev", "    E: Unable to locate package libbar-dev",
      "No se pudieron instalar los paquetes libbar-dev: apt-get terminó con el estado 100; todo lo que escribió "
      "está en build/apt-get.log"],
     ["apt-get update", "apt-get install -y --no-install-recommends libbar-dev"]),
    ("user_without_sudo", ["dpkg-query", "apt-get"], False, ["libbar-dev"], 1,
     ["Faltan los paquetes libbar-dev; se instalan con: apt-get update && apt-get install -y libbar-dev (como root)"],
     []),
    ("not_debian", ["cmake"], True, ["cmake", "libgtest-dev", "tmux"], 1,
     ["compruebe que tiene el equivalente de: libgtest-dev", "el equivalente de: tmux"], []),
    ("told_not_to_install", ["dpkg-query", "apt-get", "sudo"], True, ["libfoo-dev", "libbar-dev"], 1,
     ["Faltan los paquetes libbar-dev (con NEED_PACKAGES=no no se instala ninguno)"], []),
    ("told_not_to_install_none_missing", ["dpkg-query", "apt-get"], True, ["libfoo-dev"], 0, [], []),
    # A status other than "install ok installed" is a package missing.
    ("not_installed_or_half", ["dpkg-query-statuses", "apt-get"], True, ["libfoo-dev", "libbar-dev", "libbaz-dev"],
     0, ["Faltan los paquetes libbar-dev libbaz-dev;"],
     ["apt-get update -qq", "apt-get install -y -qq --no-install-recommends libbar-dev libbaz-dev"]),
    # dpkg-query without apt-get: not a machine it can install on.
    ("dpkg_without_apt", ["dpkg-query"], True, ["cmake", "libfoo-dev"], 1,
     ["compruebe que tiene el equivalente de: libfoo-dev", "el equivalente de: cmake"], []),
    # The compiler CXX names, by the package that brings it (paths that no
    # machine has).
    ("compiler_there", ["dpkg-query", "apt-get", "cmake"], True, ["--compiler", "cmake", "libfoo-dev"], 0, [], []),
    ("compiler_clang", ["dpkg-query", "apt-get"], True, ["--compiler", "clang++", "libfoo-dev"], 0,
     ["El compilador clang++ está en el paquete clang", "Faltan los paquetes clang;"],
     ["apt-get update -qq", "apt-get install -y -qq --no-install-recommends clang"]),
    ("compiler_of_a_version", ["dpkg-query", "apt-get"], True, ["--compiler", "clang++-16 -stdlib=libc++", "g++"],
     0, ["El compilador clang++-16 está en el paquete clang-16", "Faltan los paquetes g++ clang-16;"],
     ["apt-get update -qq", "apt-get install -y -qq --no-install-recommends g++ clang-16"]),
    ("compiler_gcc_of_a_version", ["dpkg-query", "apt-get"], True, ["--compiler", "g++-13"], 0,
     ["Faltan los paquetes g++-13;"], ["apt-get update -qq", "apt-get install -y -qq --no-install-recommends g++-13"]),
    ("compiler_already_asked_for", ["dpkg-query", "apt-get"], True, ["--compiler", "clang++", "clang"], 0,
     ["Faltan los paquetes clang;"], ["apt-get update -qq", "apt-get install -y -qq --no-install-recommends clang"]),
    ("compiler_by_its_path", ["dpkg-query", "apt-get"], True, ["--compiler", "/usr/bin/g++-99"], 0,
     ["El compilador /usr/bin/g++-99 está en el paquete g++-99", "Faltan los paquetes g++-99;"],
     ["apt-get update -qq", "apt-get install -y -qq --no-install-recommends g++-99"]),
    ("compiler_in_llvms_folder", ["dpkg-query", "apt-get"], True, ["--compiler", "/usr/lib/llvm-98/bin/clang++"],
     0, ["El compilador /usr/lib/llvm-98/bin/clang++ está en el paquete clang-98", "Faltan los paquetes clang-98;"],
     ["apt-get update -qq", "apt-get install -y -qq --no-install-recommends clang-98"]),
    ("compiler_of_no_package", ["dpkg-query", "apt-get"], True, ["--compiler", "icpx", "libbar-dev"], 1,
     ["No se encuentra el compilador icpx (CXX) y no se sabe qué paquete lo instala"], []),
    ("compiler_elsewhere", ["dpkg-query", "apt-get"], True, ["--compiler", "/opt/gcc/bin/g++", "libbar-dev"], 1,
     ["No se encuentra el compilador /opt/gcc/bin/g++ (CXX) y no se sabe qué paquete lo instala"], []),
    ("no_compiler_named", ["dpkg-query", "apt-get"], True, ["--compiler", "", "libfoo-dev"], 0, [], []),
]
# What the environment says besides PATH, for the cases named.
NEED_ENVIRONMENT = {"told_not_to_install": ["NEED_PACKAGES=no"], "told_not_to_install_none_missing": ["NEED_PACKAGES=no"]}


def test_need_packages(program, source, build):
    wrong = []
    for name, tools, as_root, packages, status, said, ran in NEED_CASES:
        if not as_root and os.geteuid() != 0:
            continue  # only root can become another user for the case
        with tempfile.TemporaryDirectory() as machine:
            os.chmod(machine, 0o777)
            bin_dir = os.path.join(machine, "bin")
            os.mkdir(bin_dir)
            for tool in ("sh", "id", "grep", "dirname", "sed", "mkdir", "tail"):
                os.symlink(subprocess.run(["sh", "-c", f"command -v {tool}"], capture_output=True,
                                          text=True).stdout.strip(), os.path.join(bin_dir, tool))
            for tool in tools:
                as_tool = tool.replace("-statuses", "").replace("-fails", "")  # a variant stands in for the tool
                with open(os.path.join(bin_dir, as_tool), "w") as f:
                    f.write(FAKE_TOOLS[tool])
                os.chmod(os.path.join(bin_dir, as_tool), 0o755)
            with open(os.path.join(machine, "installed"), "w") as f:
                f.write("libfoo-dev\n")
            with open(os.path.join(machine, "statuses"), "w") as f:
                f.write("libfoo-dev install ok installed\nlibbar-dev unknown ok not-installed\n"
                        "libbaz-dev install ok half-installed\n")
            open(os.path.join(machine, "ran"), "w").close()
            os.chmod(os.path.join(machine, "ran"), 0o666)
            # A copy that any user can read, wherever the sources are.
            script = os.path.join(machine, "need-packages")
            shutil.copy(os.path.join(source, "tools", "need-packages"), script)
            os.chmod(script, 0o755)
            command = ["env", "-i", f"PATH={bin_dir}", *NEED_ENVIRONMENT.get(name, []), "sh", script, *packages]
            if not as_root:
                command = ["runuser", "-u", "nobody", "--"] + command
            done = subprocess.run(command, cwd=machine, capture_output=True, text=True, timeout=30)
            with open(os.path.join(machine, "ran")) as f:
                got_ran = f.read().splitlines()
            lines = done.stderr.splitlines()
            ok = done.returncode == status and got_ran == ran and len(lines) == len(said) and all(
                part in line for part, line in zip(said, lines))
            if "--log" in packages and ran:  # apt-get's output there, and nowhere else
                log = os.path.join(machine, "build", "apt-get.log")
                ok = ok and not done.stdout and os.path.exists(log) and "apt-get install" in open(log).read()
            if not ok:
                wrong.append(f"{name}: status {done.returncode}, said {lines}, wrote {done.stdout!r}, ran {got_ran}")
    if wrong:
        raise Failure("\n".join(wrong))


if __name__ == "__main__":
    sys.exit(run_tests(globals()))
