# Set-up, build, demo, tests, benchmarks and fuzzing of the Zarv suite.
# Every target installs what it needs first (scripts/install-deps.sh is quick when nothing is missing).

BUILD_DIR ?= build
FUZZ_DIR ?= build-fuzz
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 10

.PHONY: all deps configure build programs package demo test unit-tests bench fuzz fuzz-build format clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

# Everything: programs, tests and benchmarks.
build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The programs only, so a first build is quick.
programs: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target zarv_programs

# The Debian package build/zarv_VERSION_ARCH.deb (install it with apt install ./build/zarv_*.deb):
# cpack packs what the programs target built (CMake's own package target would build
# the tests and benchmarks too).
package: programs
	cd $(BUILD_DIR) && cpack --config CPackConfig.cmake

demo: programs
	bash scripts/demo.sh $(BUILD_DIR)

unit-tests: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target zarv_programs zarv_tests
	bash scripts/run-tests.sh $(BUILD_DIR) $(JOBS)

# The tests, then every fuzz target for a few seconds under ASan and UBSan.
test: unit-tests
	$(MAKE) fuzz FUZZ_SECONDS=5

bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target zarv_benchmarks
	bash scripts/bench.sh $(BUILD_DIR)

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZARV_FUZZ=ON -DZARV_TOOLS=OFF -DZARV_TESTS=OFF -DZARV_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)

fuzz: fuzz-build
	bash scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR)
