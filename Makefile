# Front door of the project. `make test` and `make demo` do all the set-up on a fresh Debian 12 or 13
# machine.
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
FUZZ_BUILD_DIR ?= build-fuzz
CMAKE_FLAGS ?=
PEERS_FLAGS ?=

.PHONY: all deps configure build test test-asan fuzz-smoke bench bench-peers demo package portable \
	test-portable bench-portable format clean

all: build

deps:
	scripts/install-deps

configure:
	@test -f $(BUILD_DIR)/build.ninja || cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR)

# Every test: unit, widget and end-to-end, then the unit and widget tests under the sanitizers,
# then a short run of each fuzzer.
test: deps
	$(MAKE) build
	ctest --test-dir $(BUILD_DIR) --output-on-failure
	$(MAKE) test-asan
	$(MAKE) fuzz-smoke

# The unit and widget tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	@test -f $(ASAN_BUILD_DIR)/build.ninja || cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMENKRANZ_SANITIZE=ON -DLUMENKRANZ_BENCHMARKS=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD_DIR)
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --test-dir $(ASAN_BUILD_DIR) -L unit --output-on-failure

# A few seconds of each fuzzer, to keep them building and running; long runs: fuzz/run.
fuzz-smoke: deps
	FUZZ_BUILD_DIR=$(FUZZ_BUILD_DIR) fuzz/run all 5

bench: deps
	scripts/install-deps --bench
	$(MAKE) build
	bench/run $(BUILD_DIR)

# Latency and memory against feh and nsxiv on a virtual X server; refreshes bench/RESULTS.md
# and bench/peers.png. PEERS_FLAGS=--quick for a shorter run that only prints its table.
bench-peers: deps
	scripts/install-deps --bench
	$(MAKE) build
	nice bench/compare-peers --build $(BUILD_DIR) $(PEERS_FLAGS)

demo: deps
	$(MAKE) build
	scripts/demo $(BUILD_DIR)

# The Debian package, $(BUILD_DIR)/lumenkranz_<version>_<architecture>.deb, from the Release build;
# scripts/check-package installs it in a fresh minimal Debian and shows pictures with it.
package: deps
	$(MAKE) build
	cmake --build $(BUILD_DIR) --target package

# The portable program file, build-portable/Lumenkranz, whose path is the last line: one file that
# runs on any x86-64 Linux desktop from Debian 11 on, built in a Debian 11 tree (as root; the trees
# and builds are cached in /var/cache/lumenkranz-portable). scripts/check-portable (root) tries it
# in fresh Debian 11, 12 and 13 trees.
portable:
	@scripts/install-deps --portable
	@scripts/build-portable

# The end-to-end suite against the portable file, and the same pixels as the packaged build's.
test-portable: deps
	$(MAKE) build
	$(MAKE) portable
	python3 tests/e2e/run_e2e.py --program build-portable/Lumenkranz
	python3 tests/portable/same_pixels.py --packaged $(BUILD_DIR)/Lumenkranz \
		--portable build-portable/Lumenkranz --maker $(BUILD_DIR)/tests/support/pictures/lk_make_demo_folder

# Stripped size and start to first paint of the portable file beside the packaged build's.
bench-portable: deps
	$(MAKE) build
	$(MAKE) portable
	bench/compare-portable

format:
	scripts/check-format --fix

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR) $(FUZZ_BUILD_DIR) $(FUZZ_BUILD_DIR)-cost build-portable
