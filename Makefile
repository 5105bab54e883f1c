# The two commands of the README, and their parts.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
NO_WINDOW_BUILD ?= build-no-window
FUZZ_SECONDS ?= 90
# Warnings are errors where the project checks itself (check, CI), not in a
# plain build a user or a packager runs.
WERROR ?= OFF

.PHONY: setup build run check test test-asan build-no-window clean fuzz format format-check include-check

setup:
	@tools/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTARO_WERROR=$(WERROR) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Shows the sample pictures (Enter moves on); where there is neither a display
# nor a terminal, saves them as PNG snapshots instead and says where.
run: build
	@tools/show-samples.sh $(BUILD)/vistaro

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: setup
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVISTARO_SANITIZE=ON -DVISTARO_BENCH=OFF -DVISTARO_WERROR=$(WERROR) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

# The viewer also builds where SDL2's development files are missing (no window then).
build-no-window: setup
	@cmake -S . -B $(NO_WINDOW_BUILD) -DVISTARO_WINDOW=OFF -DVISTARO_TESTS=OFF -DVISTARO_BENCH=OFF -DVISTARO_WERROR=$(WERROR) >/dev/null
	@cmake --build $(NO_WINDOW_BUILD) -j $(JOBS) --target vistaro

# Every test: the format, the layers' includes, the normal build, then the
# same tests under the sanitizers.
check: WERROR = ON
check: format-check include-check test test-asan build-no-window

# The viewer, the emulated PC and the front ends include only what their seams allow.
include-check:
	@tools/check-includes.sh

SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null | grep -v '^fuzz/corpus/')

# clang-format with the tree's .clang-format: format rewrites, format-check fails on a difference.
format:
	@clang-format -i $(SOURCES)

format-check: setup
	@clang-format --dry-run -Werror $(SOURCES)

# The fuzz targets under libFuzzer, ASan and UBSan (clang), both run for
# FUZZ_SECONDS from the committed corpus with a fixed seed; a crash fails.
fuzz: setup
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVISTARO_SANITIZE=ON -DVISTARO_FUZZ=ON -DVISTARO_WERROR=ON -DVISTARO_TESTS=OFF -DVISTARO_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_default fuzz_vga
	@fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(NO_WINDOW_BUILD)
