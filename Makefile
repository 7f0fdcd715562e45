# Front door of the project. `make test` and `make demo` do all the set-up on a fresh Debian 12 machine.
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
CMAKE_FLAGS ?=

.PHONY: all deps configure build test test-asan bench demo format clean

all: build

deps:
	scripts/install-deps

configure:
	@test -f $(BUILD_DIR)/build.ninja || cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR)

test: deps
	$(MAKE) build
	ctest --test-dir $(BUILD_DIR) --output-on-failure

bench: deps
	scripts/install-deps --bench
	$(MAKE) build
	bench/run $(BUILD_DIR)

demo: deps
	$(MAKE) build
	scripts/demo $(BUILD_DIR)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR)

# Latency and memory against feh and nsxiv on a virtual X server; refreshes bench/RESULTS.md and bench/peers.png.
.PHONY: bench-peers
bench-peers: deps
	scripts/install-deps --bench
	$(MAKE) build
	nice bench/compare-peers --build $(BUILD_DIR)
