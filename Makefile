# SPDX-License-Identifier: MIT
# Set-up and everyday commands. Every target installs what is missing first.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
# ON makes every compiler warning an error (CI sets it; a user's build is not stopped by one).
WERROR ?= OFF

.PHONY: all deps configure build test sanitize fuzz bench run package format clean

all: build

deps:
	./scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVRA_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The core tests with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVRA_SANITIZE=ON \
	    -DKELVRA_GUI=OFF -DKELVRA_BENCH=OFF -DKELVRA_WERROR=$(WERROR)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --output-on-failure -j $(JOBS)

# Every libFuzzer harness of tests/fuzz for FUZZ_SECONDS each, built with clang in FUZZ_DIR.
fuzz:
	./scripts/install-deps fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DKELVRA_FUZZ=ON -DKELVRA_GUI=OFF -DKELVRA_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	./tests/fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# Starts Kelvra from its program folder (KELVRA.INI and HTMLHelp beside the executable).
run: build
	cd $(BUILD_DIR)/program && ./kelvra

# The Debian package kelvra_<version>_<architecture>.deb in BUILD_DIR, its dependencies found by
# dpkg-shlibdeps. Installs into /usr; `cmake --install $(BUILD_DIR) --prefix DIR` installs anywhere.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

# The benchmarks are not part of `build`: they are built here, then run.
bench: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	for b in $(BUILD_DIR)/bench/bench_*; do $$b; done

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
