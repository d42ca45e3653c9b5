# make        builds build/vectores
# make run    builds and starts it
# make check  builds and runs every test
BUILD := build

.PHONY: all build run check clean

all: build

$(BUILD)/CMakeCache.txt:
	@tools/need-packages g++ cmake make pkg-config libncurses-dev
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --parallel

run: build
	@$(BUILD)/vectores

check:
	@tools/need-packages g++ cmake make pkg-config libncurses-dev libgtest-dev tmux python3 locales
	$(MAKE) build
	ctest --test-dir $(BUILD) --output-on-failure --parallel $$(nproc)

clean:
	rm -rf $(BUILD)
