# make        builds build/vectores
# make run    builds and starts it
# make check  builds and runs every test: the tests of the program, the same
#             tests once more under the sanitizers, and a short fuzzing smoke
# make fuzz   fuzzes for longer (FUZZ_SECONDS each target)
# make install  installs the program and its manual page (PREFIX, DESTDIR)
# make bench    measures a whole run: instructions, allocations, memory, time
BUILD := build
FUZZ_SECONDS := 300
PREFIX ?= /usr/local
BUILD_PACKAGES := g++ cmake make pkg-config libncurses-dev
TEST_PACKAGES := $(BUILD_PACKAGES) libgtest-dev clang-format clang-tidy groff-base tmux python3 locales clang libclang-rt-14-dev procps util-linux
JOBS := $(shell nproc)

.PHONY: all build run check fuzz fuzz-build install bench clean

all: build

build:
	@tools/need-packages $(BUILD_PACKAGES)
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) --parallel $(JOBS)

run: build
	@$(BUILD)/vectores

check:
	@tools/need-packages $(TEST_PACKAGES)
	$(MAKE) build
	ctest --test-dir $(BUILD) --output-on-failure --parallel $(JOBS)
	@test -f $(BUILD)/sanitize/CMakeCache.txt || cmake -S . -B $(BUILD)/sanitize -DCMAKE_BUILD_TYPE=Debug \
	    -DVECTORES_SANITIZE=ON -DVECTORES_TERMINAL_TESTS=OFF
	cmake --build $(BUILD)/sanitize --parallel $(JOBS)
	ctest --test-dir $(BUILD)/sanitize --output-on-failure --parallel $(JOBS)
	$(MAKE) fuzz-build
	ctest --test-dir $(BUILD)/fuzz --output-on-failure --parallel $(JOBS)

fuzz-build:
	@test -f $(BUILD)/fuzz/CMakeCache.txt || cmake -S . -B $(BUILD)/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_CXX_COMPILER=clang++ -DVECTORES_FUZZ=ON
	cmake --build $(BUILD)/fuzz --parallel $(JOBS)

fuzz: fuzz-build
	for target in reader run; do \
	    $(BUILD)/fuzz/tests/fuzz/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	        $(BUILD)/fuzz/tests/fuzz/corpus-$$target tests/fuzz/corpus/$$target || exit 1; \
	done

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: build
	@tools/need-packages valgrind time
	@tools/bench $(BUILD)/vectores

clean:
	rm -rf $(BUILD)
