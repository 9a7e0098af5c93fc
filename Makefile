# Two commands do everything: `make play` and `make test`.
BUILD     ?= build
ASAN      ?= build-asan
GENERATOR := $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build configure test test-sanitize play bench fuzz package clean

all: build

# The generator is chosen only when the build folder is new.
configure:
	cmake -S . -B $(BUILD) $(if $(wildcard $(BUILD)/CMakeCache.txt),,$(GENERATOR)) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(ASAN) $(if $(wildcard $(ASAN)/CMakeCache.txt),,$(GENERATOR)) -DCMAKE_BUILD_TYPE=Debug -DVELLUMARK_SANITIZE=ON -DVELLUMARK_BENCH=OFF
	cmake --build $(ASAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

play: build
	mkdir -p world
	cd world && ../$(BUILD)/vellumark $(ARGS)

# FILTER picks benchmarks by regular expression, e.g. make bench FILTER=GetRoom
bench: build
	$(BUILD)/vellumark_bench $(if $(FILTER),--benchmark_filter='$(FILTER)',)

# The Debian package, written into the build folder.
package: configure
	cmake --build $(BUILD) -j $(JOBS) --target package

clean:
	rm -rf $(BUILD) $(ASAN)
