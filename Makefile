# The only entry points a newcomer needs: make run, make test, make bench.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 100
CMAKE_ARGS ?=
NINJA_JOBS ?=

.PHONY: all bootstrap configure build run test bench package asan-test fuzz backend-up backend-down clean

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS); fi

build: configure
	@cmake --build $(BUILD) $(if $(NINJA_JOBS),-j $(NINJA_JOBS))

backend-up:
	@if [ -x scripts/backend-up ]; then scripts/backend-up; fi

backend-down:
	@if [ -x scripts/backend-down ]; then scripts/backend-down; fi

run: build backend-up
	@scripts/run-app $(BUILD)

test: build backend-up
	@cd $(BUILD) && ctest --output-on-failure --timeout 600 $(if $(NINJA_JOBS),-j $(NINJA_JOBS))

bench: build backend-up
	@cmake --build $(BUILD) --target run_benchmarks

# The Debian package (marqen_<version>_<arch>.deb) in $(BUILD)/packages.
package: build
	@cd $(BUILD) && cpack -G DEB -B packages

# The C++ tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
asan-test: bootstrap backend-up
	@if [ ! -f $(ASAN_BUILD)/build.ninja ]; then \
	  cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMARQEN_SANITIZE=ON -DMARQEN_BUILD_BENCHES=OFF $(CMAKE_ARGS); fi
	@cmake --build $(ASAN_BUILD) $(if $(NINJA_JOBS),-j $(NINJA_JOBS))
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure --timeout 900

# The parsers of outside input under libFuzzer (clang, AddressSanitizer), FUZZ_SECONDS per target.
fuzz: bootstrap
	@if [ ! -f $(FUZZ_BUILD)/build.ninja ]; then \
	  cmake -S tests/fuzz -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo; fi
	@cmake --build $(FUZZ_BUILD) $(if $(NINJA_JOBS),-j $(NINJA_JOBS))
	@scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
