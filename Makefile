# The two commands of the README: `make run` and `make test` (the Linux build
# plainly, its .deb through lintian, under the sanitizers, the fuzz targets
# briefly, then the Windows build and its installer under wine64);
# `make package` builds the .deb, `make windows` cross-builds the Windows
# programs, their ZIP and their MSI into $(WIN_BUILD).
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
WIN_BUILD  ?= build-win
FUZZ_BUILD ?= build-fuzz
# Seconds each fuzz target runs: `make fuzz` for a real run, the test command
# for a short one.
FUZZ_SECONDS ?= 600
FUZZ_SMOKE_SECONDS ?= 15
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: setup setup-run setup-package setup-windows configure configure-program build build-program build-asan build-tsan build-fuzz windows msi run package test test-plain test-asan test-tsan test-fuzz test-windows test-package fuzz kill-loops bench bench-side clean

# Each command installs the Debian packages it needs (scripts/setup.sh says
# which): `make run` the program's, `make package` also the packaging tools,
# `make windows` the mingw-w64 tool chain, the tests everything.
setup:
	@scripts/setup.sh test
setup-run:
	@scripts/setup.sh run
setup-package:
	@scripts/setup.sh package
setup-windows:
	@scripts/setup.sh windows

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTAVROLUNDE_TESTS=ON -DTAVROLUNDE_BENCH=ON >/dev/null

# The same build folder without the tests and benchmarks, whose libraries
# only the test set-up installs.
configure-program: setup-run
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTAVROLUNDE_TESTS=OFF -DTAVROLUNDE_BENCH=OFF >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program alone (with its language files and the sample archive), without
# tests or benchmarks.
build-program: configure-program
	@cmake --build $(BUILD) -j $(JOBS) --target tavrolunde sample_archive

build-asan: setup
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTAVROLUNDE_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

windows: setup-windows
	@cmake -S . -B $(WIN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DTAVROLUNDE_LINUX_BUILD=$(abspath $(BUILD)) >/dev/null
	@cmake --build $(WIN_BUILD) -j $(JOBS)

build-fuzz: setup
	@cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DTAVROLUNDE_FUZZ=ON -DTAVROLUNDE_QT=OFF -DTAVROLUNDE_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

run: build-program
	@scripts/run.sh $(BUILD)

# The Debian package of the program, in $(BUILD)/: install it with
# `apt install ./$(BUILD)/tavrolunde_*.deb`.
package: setup-package configure-program
	@cmake --build $(BUILD) -j $(JOBS) --target tavrolunde
	@cd $(BUILD) && cpack -G DEB

# The Windows installer, $(WIN_BUILD)/tavrolunde-VERSION-x64.msi, is built
# with the Windows programs; this names it alone.
msi: windows
	@ls $(WIN_BUILD)/*.msi

# The .deb of the test build as Debian's checkers see it (lintian, the
# AppStream metadata); the test build, so that the tests never switch
# $(BUILD) between its two configurations.
test-package: setup-package build
	@scripts/package_checks.sh $(BUILD)

test-plain: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# The parts that run on threads of their own (the export ring, the entry
# feed, the stores' commit threads, the site report's page scan) under
# ThreadSanitizer: their test programs only, without the window.
TSAN_TESTS := transfer_tests platform_tests report_tests
build-tsan: setup
	@cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTAVROLUNDE_SANITIZE_THREADS=ON -DTAVROLUNDE_QT=OFF -DTAVROLUNDE_BENCH=OFF >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)

test-tsan: build-tsan
	@cd $(TSAN_BUILD) && for tests in $(TSAN_TESTS); do \
	  TSAN_OPTIONS=halt_on_error=1 TAVROLUNDE_NO_POWEROFF=1 tests/$$tests --gtest_brief=1 || exit 1; done

# The Windows build's tests under wine64, with the interchange test that also
# runs the Linux build's programs.
test-windows: build windows
	@scripts/wine_tests.sh $(WIN_BUILD)

test-fuzz: build-fuzz
	@FUZZ_JOBS=$(JOBS) scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS)

test: test-plain test-package test-asan test-tsan test-fuzz test-windows

# The kill loops and two-process runs with many rounds, and the import of a
# 1 GiB entry; the test command runs the same tests with a few rounds and a
# 256 MiB entry.
KILL_ROUNDS ?= 30
kill-loops: build
	@cd $(BUILD) && TAVROLUNDE_KILL_ROUNDS=$(KILL_ROUNDS) TAVROLUNDE_NO_POWEROFF=1 \
	  tests/transfer_tests --gtest_filter='*InAnotherProcess*' && \
	  TAVROLUNDE_KILL_ROUNDS=$(KILL_ROUNDS) tests/platform_tests --gtest_filter='*KillDuringCommits*:UrlCacheProcesses*' && \
	  TAVROLUNDE_BIG_ENTRY_MIB=1024 tests/cli_tests --gtest_filter='ImportMemory*'

fuzz: build-fuzz
	@scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: build
	@bench/run.sh $(BUILD)

# Export, import, size and report side by side with zip, unzip and find on a
# generated cache: make bench-side SET=quick|default|pages ROUNDS=3
SET    ?= default
ROUNDS ?= 3
bench-side: build
	@bench/side_by_side.sh $(BUILD) $(SET) $(ROUNDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(WIN_BUILD) $(FUZZ_BUILD)
