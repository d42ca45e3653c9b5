# make            builds build/vectores, with only what the program needs
# make run        builds it and starts it
# make man        shows the manual page, before the program is installed
# make check      builds and runs every test in trees of their own: the tests,
#                 the same tests under the sanitizers, a short fuzzing smoke,
#                 and the Debian package, checked by lintian; its last line
#                 says what passed, or which part failed
# make fuzz       fuzzes for longer (FUZZ_SECONDS each target)
# make install    installs the program and its manual page (prefix, bindir,
#                 mandir... as GNU has them, PREFIX for prefix, DESTDIR);
#                 make install-strip does the same with the program stripped,
#                 make installdirs makes only the folders they go in,
#                 make installcheck runs the installed program on the
#                 transcripts, make uninstall takes away what install put there
# make info       and dvi, html, pdf, ps, install-info, install-dvi,
#                 install-html, install-pdf, install-ps: nothing to do, the
#                 manual is the manual page alone
# make dist       build/vectores-VERSION.tar.gz, the sources of HEAD (or, in
#                 an unpacked release, of this folder)
# make deb        the Debian source and binary packages of the same sources,
#                 in build/deb; make autopkgtest runs the package's own tests
#                 on them, installed in a new Debian root (as root)
# make bench      measures a whole run: instructions, allocations, memory, time
#                 (LOCALE=... another locale; BASE=<commit> that commit beside)
# make TAGS       the tags table of the sources, for Emacs, in TAGS
# make clean      removes what the builds made; make distclean all of build/
#                 (make mostlyclean is clean; make maintainer-clean is
#                 distclean, and takes TAGS away too)
#
# Every target that needs a package installs it, with apt-get (and sudo when
# not root), whose output goes to build/apt-get.log; NEED_PACKAGES=no installs
# nothing and names what is missing.
BUILD := build
CHECK := $(BUILD)/check
FUZZ_SECONDS := 300

# Where make install puts the program, by the GNU names; PREFIX is prefix too.
PREFIX = /usr/local
prefix = $(PREFIX)
exec_prefix = $(prefix)
bindir = $(exec_prefix)/bin
datarootdir = $(prefix)/share
mandir = $(datarootdir)/man
man1dir = $(mandir)/man1
INSTALL = install
INSTALL_PROGRAM = $(INSTALL)
INSTALL_DATA = $(INSTALL) -m 644
VERSION := $(shell sed -n 's/^project.vectores VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# The builds need the compiler that CXX names too (g++ unless told): the
# package that brings it, found by tools/need-packages --compiler. The tests
# build with the default compiler as well.
BUILD_PACKAGES := cmake make libncurses-dev
TEST_PACKAGES := g++ $(BUILD_PACKAGES) libgtest-dev clang-format clang-tidy groff-base man-db mandoc tmux python3 \
    locales clang libclang-rt-dev procps util-linux strace bash python3-pyte unicode-data universal-ctags
# git only where the sources are a work tree: an unpacked release needs none.
GIT := $(if $(wildcard .git),git)
DEB_PACKAGES := build-essential debhelper lintian $(GIT) $(BUILD_PACKAGES)
DEB_TEST_PACKAGES := libgtest-dev locales python3
# The packages' installer as every target runs it.
NEED = tools/need-packages --log $(BUILD)/apt-get.log

# With -jN (or -j) the inner builds share make's jobserver: their recipe
# lines start with '+'. Without it they use every processor.
JOBS := $(shell nproc)
PARALLEL = $(if $(filter -j%,$(MAKEFLAGS)),,--parallel $(JOBS))

.PHONY: all build run man check check-parts fuzz fuzz-build install install-strip installdirs installcheck uninstall \
    dist deb autopkgtest bench TAGS clean distclean mostlyclean maintainer-clean \
    info dvi html pdf ps install-info install-dvi install-html install-pdf install-ps

all: build

build:
	@$(NEED) --compiler '$(CXX)' $(BUILD_PACKAGES)
	@tools/configure-tree $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	+cmake --build $(BUILD) $(PARALLEL)

run: build
	@$(BUILD)/vectores

man:
	@$(NEED) man-db groff-base
	man -l man/vectores.1

# make check runs its parts in a make of their own, so that whichever of them
# fails, the last line says which, and what; when all pass, it says what ran.
# The line is read from the log that each tree's ctest writes in the tree.
CHECK_TREES := $(CHECK) $(BUILD)/sanitize $(BUILD)/fuzz
check:
	@$(NEED) --compiler '$(CXX)' $(TEST_PACKAGES)
	@rm -f $(CHECK_TREES:%=%/ctest.log)
	+@$(MAKE) --no-print-directory check-parts || { tools/check-summary --failed $(BUILD); exit 1; }
	@tools/check-summary $(BUILD)

check-parts:
	@tools/configure-tree $(CHECK) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DVECTORES_WERROR=ON
	+cmake --build $(CHECK) $(PARALLEL)
	ctest --test-dir $(CHECK) --output-on-failure --parallel $(JOBS) -O $(CHECK)/ctest.log
	@tools/configure-tree $(BUILD)/sanitize -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DVECTORES_WERROR=ON \
	    -DVECTORES_SANITIZE=ON -DVECTORES_TERMINAL_TESTS=OFF -DVECTORES_LINT_TESTS=OFF
	+cmake --build $(BUILD)/sanitize $(PARALLEL)
	ctest --test-dir $(BUILD)/sanitize --output-on-failure --parallel $(JOBS) -O $(BUILD)/sanitize/ctest.log
	+$(MAKE) fuzz-build
	ctest --test-dir $(BUILD)/fuzz --output-on-failure --parallel $(JOBS) -O $(BUILD)/fuzz/ctest.log
	+$(MAKE) deb DEB_BUILD_OPTIONS=nocheck

fuzz-build:
	@$(NEED) $(TEST_PACKAGES)
	@tools/configure-tree $(BUILD)/fuzz --own-compiler -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
	    -DVECTORES_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ -DVECTORES_FUZZ=ON
	+cmake --build $(BUILD)/fuzz $(PARALLEL)

fuzz: fuzz-build
	for target in reader run keys paste display wait editor; do \
	    seeds=tests/fuzz/corpus/$$target; [ $$target = run ] && seeds=tests/transcript; \
	    len=4096; [ $$target = display ] && len=400; [ $$target = wait ] && len=1024; \
	    $(BUILD)/fuzz/tests/fuzz/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -max_len=$$len \
	        $(BUILD)/fuzz/tests/fuzz/corpus-$$target $$seeds || exit 1; \
	done

install: build installdirs
	$(INSTALL_PROGRAM) $(BUILD)/vectores "$(DESTDIR)$(bindir)/vectores"
	$(INSTALL_DATA) man/vectores.1 "$(DESTDIR)$(man1dir)/vectores.1"

install-strip:
	+$(MAKE) INSTALL_PROGRAM='$(INSTALL_PROGRAM) -s' install

installdirs:
	$(INSTALL) -d "$(DESTDIR)$(bindir)" "$(DESTDIR)$(man1dir)"

# GNU's targets for a manual in Texinfo and what is made of it: there is
# none, the manual page is the whole manual, and install installs it.
info dvi html pdf ps install-info install-dvi install-html install-pdf install-ps:
	@:

# The installed program, on every transcript that needs no locale of its own.
installcheck:
	@for input in tests/transcript/*.in; do \
	    name=$$(basename $$input .in); \
	    [ -f tests/transcript/$$name.env ] && continue; \
	    tests/transcript/check.sh "$(DESTDIR)$(bindir)/vectores" $$name || exit 1; \
	    echo "installcheck: $$name"; \
	done

# What install put there, by the same variables.
uninstall:
	rm -f "$(DESTDIR)$(bindir)/vectores" "$(DESTDIR)$(man1dir)/vectores.1"

dist:
	@mkdir -p $(BUILD)
	tools/sources $(BUILD) tarball $(BUILD)/vectores-$(VERSION).tar.gz vectores-$(VERSION)

# The packages of the sources that make dist takes, built in a copy of them,
# so that nothing outside build/ is written; DEB_BUILD_OPTIONS=nocheck builds
# them without the tests.
# They are built as Debian builds them, with its default compiler and the
# flags of dpkg-buildflags: a CXX, CXXFLAGS, CPPFLAGS or LDFLAGS meant for the
# trees above does not reach them (clang's DWARF 5, for one, is more than dwz
# reads).
DEB_TREE := $(BUILD)/deb/vectores-$(VERSION)
deb:
	@$(NEED) $(DEB_PACKAGES) $(if $(filter nocheck,$(DEB_BUILD_OPTIONS)),,$(DEB_TEST_PACKAGES))
	rm -rf $(BUILD)/deb
	tools/sources $(BUILD) tree $(DEB_TREE)
	cd $(DEB_TREE) && env -u MAKEFLAGS -u CC -u CXX -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS \
	    DEB_BUILD_OPTIONS="$(DEB_BUILD_OPTIONS)" \
	    dpkg-buildpackage -us -uc $(if $(filter nocheck,$(DEB_BUILD_OPTIONS)),-Pnocheck)
	lintian --fail-on error,warning $(BUILD)/deb/vectores_$(VERSION)_*.changes

bench: build
	@$(NEED) valgrind time git python3
	@tools/bench $(BUILD)/vectores "$(LOCALE)" "$(BASE)"

# The package's own tests (debian/tests) on the packages make deb built,
# installed in a new root of this machine's Debian release.
autopkgtest:
	tools/autopkgtest $(BUILD)/autopkgtest $(BUILD)/deb/vectores_$(VERSION)_*.deb $(DEB_TREE)

# Written anew each time, from the sources as they stand: make has no list
# of them to tell when it is out of date. Debian's universal-ctags is named
# as it is installed, since ctags may be another program's (Emacs's).
TAGS:
	@$(NEED) universal-ctags
	ctags-universal -e -R -f TAGS console dialogue results tests tools

# What the builds made; the trees keep their configuration.
clean:
	@for tree in $(BUILD) $(CHECK) $(BUILD)/sanitize $(BUILD)/fuzz; do \
	    if [ -f $$tree/CMakeCache.txt ]; then cmake --build $$tree --target clean || exit 1; fi; \
	done
	rm -rf $(BUILD)/deb $(BUILD)/autopkgtest $(BUILD)/bench $(BUILD)/vectores-$(VERSION).tar.gz

# Everything in build/, the configuration of each tree with it, and the
# bytecode of a test script run by hand (the tests themselves write none).
distclean:
	rm -rf $(BUILD)
	find tests -name __pycache__ -type d -prune -exec rm -rf {} +

# GNU's other names for them: no build here makes anything that clean would
# keep, and the one file that distclean keeps and maintainer-clean takes away
# is the tags table.
mostlyclean: clean
maintainer-clean: distclean
	rm -f TAGS
