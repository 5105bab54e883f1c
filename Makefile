# The two commands of the README, and their parts. Each build folder's
# settings are a preset of CMakePresets.json (`cmake --preset NAME` makes the
# same folder by hand); the folders below can be moved, as -B overrides.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
NO_WINDOW_BUILD ?= build-no-window
CLANG_BUILD ?= build-clang
FUZZ_SECONDS ?= 90
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
DOS_BUILD ?= build-dos
# Warnings are errors where the project checks itself (check, CI), not in a
# plain build a user or a packager runs.
WERROR ?= OFF

.PHONY: setup setup-check setup-package build build-tests run check test test-asan build-no-window clean fuzz
.PHONY: format format-check include-check
.PHONY: web serve-web test-web package install-check clang-build dos setup-dos test-dos

# What building and running need (tools/packages/run); the tests' tools, the
# package's and the other builds' are tiers of their own (tools/setup.sh).
setup:
	@tools/setup.sh run

setup-check:
	@tools/setup.sh run package check

setup-package:
	@tools/setup.sh run package

# The viewer alone: what make run needs. A new build folder is configured
# without the tests and benchmarks (whose libraries the run tier lacks), as a
# unity build, with Ninja where it is installed (the run tier has it); one
# that make test configured keeps its settings, but only the viewer is built.
build: setup
	@cmake --preset viewer -B $(BUILD) -DVISTARO_WERROR=$(WERROR) \
	  $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DVISTARO_TESTS=OFF -DVISTARO_BENCH=OFF -DVISTARO_UNITY=ON \
	    $(if $(shell command -v ninja),-G Ninja)) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target vistaro

# The same build folder with the tests, the benchmarks and the tools.
build-tests: setup-check
	@cmake --preset tests -B $(BUILD) -DVISTARO_WERROR=$(WERROR) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Shows the sample pictures (Enter moves on); where there is neither a display
# nor a terminal, saves them as PNG snapshots instead and says where.
run: build
	@tools/show-samples.sh $(BUILD)/vistaro

test: build-tests
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: setup-check
	@cmake --preset asan -B $(ASAN_BUILD) -DVISTARO_WERROR=$(WERROR) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

# The viewer also builds without the window front end (-DVISTARO_WINDOW=OFF).
build-no-window: setup-check
	@cmake --preset no-window -B $(NO_WINDOW_BUILD) -DVISTARO_WERROR=$(WERROR) >/dev/null
	@cmake --build $(NO_WINDOW_BUILD) -j $(JOBS) --target vistaro

# Every test: the format, the layers' includes, the normal build, the same
# tests under the sanitizers, the build without the window, the install and the
# package, the build with clang++, then the browser version and the DOS
# version against the native one.
check: WERROR = ON
check: format-check include-check test test-asan build-no-window install-check clang-build test-web test-dos

# The viewer, the emulated PC and the front ends include only what their seams allow.
include-check:
	@tools/check-includes.sh

setup-dos:
	@tools/setup.sh run dos

# The viewer as a DOS program (a 386 or later): $(DOS_BUILD)/VISTARO.COM, and
# VISCHECK.COM, which saves the screen at every wait for a key (for the tests).
dos: setup-dos
	@cmake -S dos -B $(DOS_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/dos/toolchain.cmake -DVISTARO_WERROR=$(WERROR) >/dev/null
	@cmake --build $(DOS_BUILD) -j $(JOBS)

# The DOS version in Debian's DOSBox (headless), screen by screen against the
# native viewer on the same card, on every sample, generated and fuzz file.
test-dos: dos build-tests
	@cd dos/test && { [ node_modules/.package-lock.json -nt package-lock.json ] || \
	  npm ci --no-audit --no-fund --loglevel=error; }
	@dos/test/run.sh $(BUILD) $(DOS_BUILD)

# The browser version: a static site in $(WEB_BUILD)/site, built with Debian's
# emscripten (whose optimizer finds its node modules in /usr/share/nodejs).
web:
	@tools/setup.sh run web
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S web -B $(WEB_BUILD) -DVISTARO_WERROR=$(WERROR) >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "The browser version is in $(WEB_BUILD)/site (any static web server will do: make serve-web)"

serve-web: web
	@node web/serve.mjs $(WEB_BUILD)/site $(WEB_PORT)

# The browser test: Debian's chromium, driven by playwright-core from npm.
test-web: web build
	@cd web && { [ node_modules/.package-lock.json -nt package-lock.json ] || \
	  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error; }
	@node web/test/browser_test.mjs $(WEB_BUILD)/site $(BUILD)/vistaro

# The Debian package ($(PACKAGE_BUILD)/vistaro_VERSION_ARCH.deb), from a build
# of what it ships alone, for /usr, with Debian's flags for packages
# (hardening: bindnow, fortify, ...), the source and build folders' paths
# mapped away, and dated by the last commit: two builds of one commit in any
# two folders give the same bytes.
PACKAGE_BUILD ?= build-package
export SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
package_flags = $$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $(1))
package: setup-package
	@cmake --preset package -B $(PACKAGE_BUILD) \
	  "-DCMAKE_CXX_FLAGS=$(call package_flags,CPPFLAGS) $(call package_flags,CXXFLAGS) -ffile-prefix-map=$(abspath $(PACKAGE_BUILD))=build" \
	  "-DCMAKE_EXE_LINKER_FLAGS=$(call package_flags,LDFLAGS)" >/dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target shipped
	@cd $(PACKAGE_BUILD) && cpack -G DEB >/dev/null
	@echo "The package: $$(ls $(PACKAGE_BUILD)/vistaro_*.deb)"

# Installs the package's build into a temporary DESTDIR, runs the installed
# viewer on the installed samples, checks the package with lintian and
# builds it again in other folders to compare the bytes.
install-check: setup-check package
	@JOBS=$(JOBS) tools/check-install.sh $(PACKAGE_BUILD)

# A Release build of the viewer with clang++, warnings as errors (the normal
# build is g++'s).
clang-build: setup-check
	@cmake --preset clang -B $(CLANG_BUILD) >/dev/null
	@cmake --build $(CLANG_BUILD) -j $(JOBS) --target vistaro

SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null | grep -v '^fuzz/corpus/')

# clang-format with the tree's .clang-format: format rewrites, format-check fails on a difference.
format:
	@clang-format -i $(SOURCES)

format-check: setup-check
	@clang-format --dry-run -Werror $(SOURCES)

# The fuzz targets under libFuzzer, ASan and UBSan (clang), both run for
# FUZZ_SECONDS from the committed corpus with a fixed seed; a crash fails.
fuzz: setup-check
	@cmake --preset fuzz -B $(FUZZ_BUILD) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_default fuzz_vga
	@fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(DOS_BUILD) $(BUILD) $(PACKAGE_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(NO_WINDOW_BUILD) $(WEB_BUILD) $(CLANG_BUILD)
