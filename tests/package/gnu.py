#!/usr/bin/env python3
"""vectores as the GNU coding standards have a package: sources that the
tests leave as they found them, releases that take nothing else, the flags
and the targets make knows by their GNU names.

    gnu.py --list                                     the names of the tests
    gnu.py --source DIR --build DIR PROGRAM NAME      runs one test
"""

import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from package_tests import Failure, make_environment, run_tests, version_of_cmake  # noqa: E402

# The environment of a machine where Python writes its bytecode, as it does
# by default: whoever runs the tests may have turned that off for themselves.
BYTECODE_ON = {k: v for k, v in os.environ.items() if k not in ("PYTHONDONTWRITEBYTECODE", "PYTHONPYCACHEPREFIX")}


def make(source, *args, env=None, umask=None):
    return subprocess.run(["make", "-C", source, "--no-print-directory", *args], capture_output=True, text=True,
                          env=make_environment(env), timeout=600,
                          preexec_fn=None if umask is None else lambda: os.umask(umask))


def bytecode(name):
    return name.endswith(".pyc") or "__pycache__" in name.split("/")


def copy_sources(source, to):
    """The files of the sources as they stand, without build/, git's own
    files or any bytecode a hand run of a script has left there."""
    def left_out(folder, names):
        top = os.path.samefile(folder, source)
        return [n for n in names if bytecode(n) or (top and n in ("build", ".git"))]
    shutil.copytree(source, to, ignore=left_out, symlinks=True)


def contents(root):
    """Each file under root, by its path there, with a digest of its bytes."""
    found = {}
    for folder, dirs, names in os.walk(root):
        for name in dirs + names:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            if os.path.isdir(path) and not os.path.islink(path):
                found[rel + "/"] = ""
            else:
                with open(path, "rb") as f:
                    found[rel] = hashlib.sha256(f.read()).hexdigest()
    return found


# What the tests leave in the sources.

# One test of each kind of script, for the modules each kind imports (the
# terminal's only where tmux is, as for the tests of the tree).
SCRIPT_TESTS = ["streams.full_device_fails", "package.versions_agree", "terminal.length_screen"]


def test_tests_write_nothing_in_the_sources(program, source, build):
    """A build tree with the tests, configured, and some of the Python tests
    run, with Python free to write its bytecode: none is written beside the
    scripts, and after make distclean (and a script run by hand) the sources
    are file for file what they were."""
    with tempfile.TemporaryDirectory() as out:
        sources = os.path.join(out, "vectores")
        copy_sources(source, sources)
        before = contents(sources)
        tree = os.path.join(sources, "build", "check")
        jobs = str(min(4, os.cpu_count() or 2))
        terminal = shutil.which("tmux") is not None
        tests = [t for t in SCRIPT_TESTS if terminal or not t.startswith("terminal.")]
        steps = [["cmake", "-S", sources, "-B", tree, "-DCMAKE_BUILD_TYPE=Debug", "-DBUILD_TESTING=ON",
                  "-DVECTORES_LINT_TESTS=OFF", f"-DVECTORES_TERMINAL_TESTS={'ON' if terminal else 'OFF'}"],
                 ["cmake", "--build", tree, "--target", "vectores", "--parallel", jobs],
                 ["ctest", "--test-dir", tree, "--output-on-failure", "-R", "^(" + "|".join(tests) + ")$"]]
        for step in steps:
            done = subprocess.run(step, capture_output=True, text=True, env=BYTECODE_ON, timeout=600)
            if done.returncode != 0:
                raise Failure(f"{' '.join(step[:2])}: {done.stdout[-3000:]}{done.stderr[-3000:]}")
        if f"tests passed, 0 tests failed out of {len(tests) + 1}" not in done.stdout:  # the locales too
            raise Failure(f"ctest did not run {tests}:\n{done.stdout[-3000:]}")
        written = [n for n in contents(sources) if bytecode(n.rstrip("/")) and not n.startswith("build/")]
        if written:
            raise Failure(f"the tests wrote bytecode into the sources: {written}")
        # A script run by hand, as its opening comment shows, writes its own.
        for script in ("package/make.py", "terminal/screens.py"):  # --list needs no tmux
            subprocess.run([sys.executable, os.path.join(sources, "tests", script), "--list"], capture_output=True,
                           env=BYTECODE_ON, check=True, timeout=60)
        done = make(sources, "distclean", env=BYTECODE_ON)
        after = contents(sources)
        new = sorted(set(after) - set(before))
        changed = sorted(n for n in before if n in after and after[n] != before[n])
        gone = sorted(set(before) - set(after))
        if done.returncode != 0 or new or changed or gone:
            raise Failure(f"make distclean: status {done.returncode}, left {new[:20]}, changed {changed[:20]}, "
                          f"took away {gone[:20]}\n{done.stderr}")


def test_releases_take_no_bytecode(program, source, build):
    """Bytecode in the folder of an unpacked release, and bytecode committed
    by mistake in a work tree: neither the tarball nor the tree that the
    Debian packages are built from takes any of it."""
    version = version_of_cmake(source)
    strays = ["tests/__pycache__/script_runner.cpython-311.pyc", "tests/package/__pycache__/x.pyc",
              "tests/terminal/__pycache__/term.cpython-311.opt-1.pyc", "tests/old.pyc"]
    wrong = []
    with tempfile.TemporaryDirectory() as out:
        release = os.path.join(out, f"vectores-{version}")
        copy_sources(source, release)
        for stray in strays:
            os.makedirs(os.path.dirname(os.path.join(release, stray)), exist_ok=True)
            with open(os.path.join(release, stray), "wb") as f:
                f.write(b"\x00bytecode")
        kinds = [("an unpacked release", release)]
        if shutil.which("git"):
            repo = os.path.join(out, "work tree")
            shutil.copytree(release, repo, symlinks=True)
            git = ["git", "-c", "user.name=t", "-c", "user.email=t@t"]
            for command in (["init", "-q"], ["add", "-f", "-A"], ["commit", "-qm", "with bytecode"]):
                subprocess.run([*git, *command], cwd=repo, check=True, capture_output=True, timeout=60)
            kinds.append(("a git work tree", repo))
        for kind, folder in kinds:
            built = os.path.join(out, "built-" + kind.replace(" ", "-"))
            done = make(folder, "dist", "BUILD=" + built)
            tarball = os.path.join(built, f"vectores-{version}.tar.gz")
            packed = tarfile.open(tarball).getnames() if done.returncode == 0 else []
            tree = os.path.join(built, "deb")
            copied = subprocess.run([os.path.join(folder, "tools", "sources"), built, "tree", tree], cwd=folder,
                                    capture_output=True, text=True, timeout=60)
            copied_names = list(contents(tree)) if copied.returncode == 0 else []
            for what, status, names in (("make dist", done.returncode, packed),
                                        ("tools/sources tree", copied.returncode, copied_names)):
                taken = [n for n in names if bytecode(n.rstrip("/"))]
                if status != 0 or not any(n.endswith("CMakeLists.txt") for n in names) or taken:
                    wrong.append(f"{what} in {kind}: status {status}, took {taken}")
    if wrong:
        raise Failure("\n".join(wrong))


# What make installcheck says when the installed program fails.

# The first transcript that installcheck gives the program, and a program
# that writes what it expects with the changes of sed's script $1.
FIRST = "tests/transcript/empty_input.out"
CHANGED = "#!/bin/sh\nsed '{}' {{source}}/" + FIRST + "\n"

# (what stands where the program is installed (None: nothing), what the
#  failure says besides the program's path and the transcript, what it does
#  not say)
INSTALLCHECK_CASES = [
    (None, ["exit status 127, expected 0", "No such file or directory"], []),
    ("#!/bin/sh\necho 'vectores: se rompió algo' >&2\nexit 3\n", ["exit status 3", "vectores: se rompió algo"], []),
    ("#!/bin/sh\necho otra cosa\n", ["output differs from empty_input.out", "+  1|otra cosa"], []),
    # The lines that differ, by their numbers; bytes only where the text
    # cannot show them.
    (CHANGED.format("6s/continuar/seguir/"),
     ["@@ -3,7 +3,7 @@", "-  6|Presione una tecla para continuar...Ingrese",
      "+  6|Presione una tecla para seguir...Ingrese", "   7|No debe repetir datos en el vector 2."], ["od -c"]),
    (CHANGED.format("2s/$/\\r/"),
     ["-  2|No debe repetir", "+  2|No debe repetir", "the bytes of the lines that differ (od -c)", ".  \\r  \\n"],
     []),
    (CHANGED.format("6s/$/ /"), ["+  6|Presione una", "the bytes of the lines that differ (od -c)", ">      \\n"],
     []),
    (CHANGED.format("") + "echo otra cosa >&2\n",
     ["standard error differs from empty_input.err", "-  1|vectores: la entrada terminó", "+  1|otra cosa"], []),
]


def test_installcheck_names_what_failed(program, source, build):
    """Each failure names the installed program, the transcript it was
    given, and what the program said on standard error, or how what it
    wrote differs from what was expected."""
    wrong = []
    for script, said, unsaid in INSTALLCHECK_CASES:
        with tempfile.TemporaryDirectory() as root:
            installed = os.path.join(root, "bin", "vectores")
            if script is not None:
                os.makedirs(os.path.dirname(installed))
                with open(installed, "w") as f:
                    f.write(script.replace("{source}", source))
                os.chmod(installed, 0o755)
            # env's own complaint, in English
            done = make(source, "installcheck", "prefix=", "DESTDIR=" + root, env=dict(os.environ, LC_ALL="C"))
            told = done.stdout + done.stderr
            missing = [part for part in [installed, "tests/transcript/empty_input.in", *said] if part not in told]
            extra = [part for part in unsaid if part in told]
            if done.returncode == 0 or missing or extra:
                wrong.append(f"{script!r}: status {done.returncode}, {missing} not said, {extra} said, in:\n{told}")
    if wrong:
        raise Failure("\n".join(wrong))


# The modes in the tarball of make dist.

# (where the sources are taken from, the umask of make dist, what the
#  unpacked release's files were left with: their modes, changed so)
DIST_MODE_CASES = [
    ("the sources", 0o002, None),
    ("the sources", 0o077, None),
    ("a release unpacked group-writable", 0o002, lambda mode: mode | 0o020),
    ("a release unpacked private", 0o077, lambda mode: mode & 0o700),
]


def test_dist_modes(program, source, build):
    """Whatever the umask and the modes of the files, the tarball has 755
    for its folders and for the programs, 644 for the others."""
    version = version_of_cmake(source)
    wrong = []
    for kind, umask, modes in DIST_MODE_CASES:
        with tempfile.TemporaryDirectory() as out:
            folder = source
            if modes is not None:
                folder = os.path.join(out, f"vectores-{version}")
                copy_sources(source, folder)
                for path in [folder, *(os.path.join(folder, n) for n in contents(folder))]:
                    os.chmod(path, modes(os.stat(path).st_mode))
            built = os.path.join(out, "built")
            done = make(folder, "dist", "BUILD=" + built, umask=umask)
            if done.returncode != 0:
                wrong.append(f"{kind}, umask {umask:03o}: make dist: {done.stderr}")
                continue
            odd = []
            with tarfile.open(os.path.join(built, f"vectores-{version}.tar.gz")) as tarball:
                for member in tarball.getmembers():
                    path = os.path.join(source, member.name.split("/", 1)[1] if "/" in member.name else "")
                    if member.isdir():
                        expected = {0o755}
                    elif os.path.exists(path):  # a file of HEAD's may be gone from the work tree
                        expected = {0o755 if os.stat(path).st_mode & 0o100 else 0o644}
                    else:
                        expected = {0o644, 0o755}
                    if member.mode not in expected:
                        odd.append(f"{member.name} {member.mode:o}")
            if odd:
                wrong.append(f"{kind}, umask {umask:03o}: {odd[:8]}")
    if wrong:
        raise Failure("\n".join(wrong))


# CPPFLAGS and LDFLAGS, as CXXFLAGS is taken: in the first configure of a
# tree and in any later one they differ from.

# A cmake that notes what it was given of them, a line for each run.
FAKE_CMAKE = '#!/bin/sh\necho "CXXFLAGS=${CXXFLAGS-} LDFLAGS=${LDFLAGS-}" >> "$(dirname "$0")/ran"\n'

# (name, the options after TREE, what the environment gives at a first
#  configure (None: there is none) and then at the second, what cmake was
#  given at the second (None: it did not run))
FLAGS_CASES = [
    ("cppflags_in_a_new_tree", [], None, {"CPPFLAGS": "-DA"}, "CXXFLAGS=-DA LDFLAGS="),
    ("cppflags_before_cxxflags", [], None, {"CPPFLAGS": "-DA", "CXXFLAGS": "-O1"}, "CXXFLAGS=-DA -O1 LDFLAGS="),
    ("other_cppflags", [], {"CPPFLAGS": "-DA"}, {"CPPFLAGS": "-DB"}, "CXXFLAGS=-DB LDFLAGS="),
    ("cppflags_given_later", [], {}, {"CPPFLAGS": "-DA"}, "CXXFLAGS=-DA LDFLAGS="),
    ("same_cppflags", [], {"CPPFLAGS": "-DA"}, {"CPPFLAGS": "-DA"}, None),
    ("unset_cppflags_keep_the_tree", [], {"CPPFLAGS": "-DA"}, {}, None),
    ("ldflags_given_later", [], {}, {"LDFLAGS": "-Wl,-s"}, "CXXFLAGS= LDFLAGS=-Wl,-s"),
    ("other_ldflags", [], {"LDFLAGS": "-Wl,-s"}, {"LDFLAGS": "-Wl,-O2"}, "CXXFLAGS= LDFLAGS=-Wl,-O2"),
    ("same_ldflags", [], {"LDFLAGS": "-Wl,-s"}, {"LDFLAGS": "-Wl,-s"}, None),
    ("unset_ldflags_keep_the_tree", [], {"LDFLAGS": "-Wl,-s"}, {}, None),
    ("own_compiler_compares_ldflags", ["--own-compiler"], {}, {"LDFLAGS": "-Wl,-s"}, "CXXFLAGS= LDFLAGS=-Wl,-s"),
]


def test_configure_tree_flags(program, source, build):
    wrong = []
    for name, options, first, then, given in FLAGS_CASES:
        with tempfile.TemporaryDirectory() as machine:
            bin_dir = os.path.join(machine, "bin")
            os.mkdir(bin_dir)
            with open(os.path.join(bin_dir, "cmake"), "w") as f:
                f.write(FAKE_CMAKE)
            os.chmod(os.path.join(bin_dir, "cmake"), 0o755)
            tree = os.path.join(machine, "a tree")
            os.mkdir(tree)
            ran = os.path.join(bin_dir, "ran")
            clean = {k: v for k, v in os.environ.items() if k not in ("CXX", "CXXFLAGS", "CPPFLAGS", "LDFLAGS")}
            clean["PATH"] = bin_dir + os.pathsep + os.environ["PATH"]
            runs = []
            for given_now in (first, then):
                if given_now is None:
                    continue
                if os.path.exists(ran):
                    os.remove(ran)
                done = subprocess.run([os.path.join(source, "tools", "configure-tree"), tree, *options, "-DX=1"],
                                      cwd=source, env=dict(clean, **given_now), capture_output=True, text=True,
                                      timeout=30)
                runs.append(open(ran).read().strip() if os.path.exists(ran) else None)
            if done.returncode != 0 or runs[-1] != given:
                wrong.append(f"{name}: status {done.returncode}, cmake given {runs[-1]!r}, expected {given!r}")
    if wrong:
        raise Failure("\n".join(wrong))


PROBE = "-DVECTORES_PROBE_OF_CPPFLAGS=1"


def test_make_takes_cppflags_and_ldflags(program, source, build):
    """make build with CPPFLAGS: every compile line has them. Later, the
    same with LDFLAGS=-Wl,-s: the tree is configured again, and the program
    is linked stripped; then make with neither keeps the tree as it is."""
    with tempfile.TemporaryDirectory() as tree:
        clean = {k: v for k, v in os.environ.items() if k not in ("CXX", "CXXFLAGS", "CPPFLAGS", "LDFLAGS")}
        done = make(source, "-j4", "build", "BUILD=" + tree, "CPPFLAGS=" + PROBE, env=clean)
        if done.returncode != 0:
            raise Failure(f"make build CPPFLAGS={PROBE}: {done.stdout}{done.stderr}")
        with open(os.path.join(tree, "compile_commands.json")) as f:
            lines = [entry["command"] for entry in json.load(f)]
        without = [line for line in lines if PROBE not in line.split()]
        if not lines or without:
            raise Failure(f"CPPFLAGS={PROBE} not on the compile lines: {without[:2]}")

        def symbols():
            sections = subprocess.run(["readelf", "-S", os.path.join(tree, "vectores")], capture_output=True,
                                      text=True, timeout=30).stdout
            return ".symtab" in sections
        if not symbols():
            raise Failure("the program is stripped with no LDFLAGS")
        done = make(source, "-j4", "build", "BUILD=" + tree, "CPPFLAGS=" + PROBE, "LDFLAGS=-Wl,-s", env=clean)
        if done.returncode != 0 or symbols() or "configured again" not in done.stderr:
            raise Failure(f"make build LDFLAGS=-Wl,-s, later: status {done.returncode}, symbols {symbols()}\n"
                          f"{done.stdout}{done.stderr}")
        done = make(source, "-j4", "build", "BUILD=" + tree, env=clean)
        if done.returncode != 0 or "configured again" in done.stderr or symbols():
            raise Failure(f"make build, then: status {done.returncode}, symbols {symbols()}\n{done.stderr}")


# --help and --version, as GNU has them.

def test_help_and_version_as_gnu_has_them(program, source, build):
    """--help ends with where to report problems: the maintainer's address
    in debian/control. --version's copyright line is LICENSE's, with (C)."""
    with open(os.path.join(source, "debian", "control")) as f:
        address = re.search(r"^Maintainer: .*(<[^>]+>)$", f.read(), re.M).group(1)
    with open(os.path.join(source, "LICENSE")) as f:
        licensed = re.search(r"^Copyright \(c\) (.*)$", f.read(), re.M).group(1)
    env = {"PATH": os.environ["PATH"], "LC_ALL": "C.UTF-8"}
    helped = subprocess.run([program, "--help"], capture_output=True, text=True, env=env, timeout=10)
    ending = f"\n\nInforme de los errores a: {address}\n"
    if helped.returncode != 0 or not helped.stdout.endswith(ending) or helped.stdout.count(address) != 1:
        raise Failure(f"--help ends {helped.stdout[-120:]!r}, expected {ending!r}")
    told = subprocess.run([program, "--version"], capture_output=True, text=True, env=env, timeout=10)
    lines = told.stdout.split("\n")
    if told.returncode != 0 or len(lines) < 2 or lines[1] != f"Copyright (C) {licensed}":
        raise Failure(f"--version: {told.stdout!r}, expected its second line to be Copyright (C) {licensed}")


# The standard targets of GNU's that have nothing, or little, to do here.

DOCUMENT_TARGETS = ["info", "dvi", "html", "pdf", "ps", "install-info", "install-dvi", "install-html",
                    "install-pdf", "install-ps"]

# (make's variables, the folders installdirs makes under DESTDIR)
INSTALLDIRS_CASES = [
    (["prefix=/usr"], ["usr/", "usr/bin/", "usr/share/", "usr/share/man/", "usr/share/man/man1/"]),
    (["prefix=/opt/x", "bindir=/opt/x/programas", "mandir=/opt/x/manual"],
     ["opt/", "opt/x/", "opt/x/manual/", "opt/x/manual/man1/", "opt/x/programas/"]),
]


def build_folder(at, version):
    """A build folder with what the builds leave in it, and a file of
    somebody else's."""
    for name in (f"vectores-{version}.tar.gz", "deb/vectores_1_all.deb", "bench/run", "autopkgtest/log",
                 "check/keep", "mine"):
        os.makedirs(os.path.dirname(os.path.join(at, name)), exist_ok=True)
        with open(os.path.join(at, name), "w") as f:
            f.write(name)


def test_gnu_standard_targets(program, source, build):
    """The documentation targets make and install nothing; installdirs makes
    the install folders, with no file in them; TAGS writes the tags table
    of the sources, for Emacs; mostlyclean does what clean does,
    maintainer-clean what distclean does and takes the tags table away too.
    make knows each of them as no file's name."""
    version = version_of_cmake(source)
    wrong = []
    for target in DOCUMENT_TARGETS:
        with tempfile.TemporaryDirectory() as out:
            built, root = os.path.join(out, "build"), os.path.join(out, "root")
            build_folder(built, version)
            os.mkdir(root)
            before = contents(built)
            done = make(source, target, "BUILD=" + built, "DESTDIR=" + root, "prefix=/usr")
            if done.returncode != 0 or contents(built) != before or contents(root):
                wrong.append(f"make {target}: status {done.returncode}, installed {list(contents(root))}\n"
                             f"{done.stderr}")
    for variables, folders in INSTALLDIRS_CASES:
        with tempfile.TemporaryDirectory() as root:
            done = make(source, "installdirs", "DESTDIR=" + root, *variables)
            if done.returncode != 0 or sorted(contents(root)) != folders:
                wrong.append(f"make installdirs {variables}: status {done.returncode}, made "
                             f"{sorted(contents(root))}, expected {folders}\n{done.stderr}")
    with tempfile.TemporaryDirectory() as out:
        sources = os.path.join(out, "vectores")
        copy_sources(source, sources)
        done = make(sources, "TAGS", "BUILD=" + os.path.join(out, "build"))
        tags = os.path.join(sources, "TAGS")
        table = open(tags, encoding="latin-1").read() if os.path.exists(tags) else ""
        if done.returncode != 0 or not table.startswith("\f\n") or "\f\ndialogue/main.cpp," not in table \
                or "\x7fmain\x01" not in table:
            wrong.append(f"make TAGS: status {done.returncode}, a table of {len(table)} characters\n{done.stderr}")
    # In copies of the sources, each with a tags table: maintainer-clean
    # takes it away, and nothing else but what distclean does.
    for target, as_target, also in (("mostlyclean", "clean", []), ("maintainer-clean", "distclean", ["TAGS"])):
        left = []
        for name in (target, as_target):
            with tempfile.TemporaryDirectory() as out:
                sources = os.path.join(out, "vectores")
                copy_sources(source, sources)
                open(os.path.join(sources, "TAGS"), "w").close()
                built = os.path.join(out, "build")
                build_folder(built, version)
                done = make(sources, name, "BUILD=" + built)
                left.append((done.returncode, sorted(contents(out))))
        kept = [n for n in left[1][1] if n not in ["vectores/" + name for name in also]]
        if left[0][0] != 0 or left[1][0] != 0 or left[0][1] != kept:
            wrong.append(f"make {target}: status and what is left {left[0]}, make {as_target}: {left[1]}")
    with tempfile.TemporaryDirectory() as out:
        database = make(source, "-pn", "BUILD=" + out, "info").stdout
    phony = re.search(r"^\.PHONY: (.*)$", database, re.M)
    phony = phony.group(1).split() if phony else []
    not_phony = [t for t in DOCUMENT_TARGETS + ["installdirs", "TAGS", "mostlyclean", "maintainer-clean"]
                 if t not in phony]
    if not_phony:
        wrong.append(f"not in .PHONY: {not_phony}")
    if wrong:
        raise Failure("\n".join(wrong))


if __name__ == "__main__":
    sys.exit(run_tests(globals()))
