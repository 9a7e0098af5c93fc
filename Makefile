# Two commands do everything: `make play` and `make test`.
BUILD     ?= build
ASAN      ?= build-asan
FUZZ      ?= build-fuzz
GENERATOR := $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build configure configure-play web test test-sanitize play bench fuzz package clean

all: build

# The generator is chosen only when the build folder is new. Everything but
# play wants the tests and benchmarks, so this turns them on, also in a
# folder that `make play` made.
configure:
	cmake -S . -B $(BUILD) $(if $(wildcard $(BUILD)/CMakeCache.txt),,$(GENERATOR)) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMARK_TESTS=ON -DVELLUMARK_BENCH=ON

# Playing needs neither GoogleTest nor Google Benchmark: a build folder made
# for play has the tests and benchmarks off; one that exists is kept as it is.
PLAY_CMAKE_FLAGS ?=
configure-play:
	$(if $(wildcard $(BUILD)/CMakeCache.txt),,cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMARK_TESTS=OFF -DVELLUMARK_BENCH=OFF $(PLAY_CMAKE_FLAGS))

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The browser game (needs emscripten, node and npm): build/web/vellumark-player.html,
# the page that `vellumark-world web` fills with a world.
web: configure
	cmake --build $(BUILD) -j $(JOBS) --target web

# The tests need the browser game too where it can be built.
test: build
	cmake --build $(BUILD) -j $(JOBS) --target web_for_tests
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(ASAN) $(if $(wildcard $(ASAN)/CMakeCache.txt),,$(GENERATOR)) -DCMAKE_BUILD_TYPE=Debug -DVELLUMARK_SANITIZE=ON -DVELLUMARK_BENCH=OFF -DVELLUMARK_WEB=OFF
	cmake --build $(ASAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

# Builds the game alone, then starts it.
play: configure-play
	cmake --build $(BUILD) -j $(JOBS) --target vellumark
	mkdir -p world
	cd world && ../$(BUILD)/vellumark $(ARGS)

# FILTER picks benchmarks by regular expression, e.g. make bench FILTER=GetRoom
bench: build
	$(BUILD)/vellumark_bench $(if $(FILTER),--benchmark_filter='$(FILTER)',)

# Each libFuzzer target for FUZZ_SECONDS (built with clang, ASan and UBSan);
# a crash stops with its input saved in $(FUZZ)/findings. New inputs go to
# $(FUZZ)/corpus; the seed corpus in fuzz/corpus is only read.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS  = $(patsubst fuzz/%_fuzz.cc,%,$(wildcard fuzz/*_fuzz.cc))
fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ) $(if $(wildcard $(FUZZ)/CMakeCache.txt),,$(GENERATOR)) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMARK_FUZZ=ON -DVELLUMARK_SANITIZE=ON -DVELLUMARK_TESTS=OFF -DVELLUMARK_BENCH=OFF -DVELLUMARK_WEB=OFF
	cmake --build $(FUZZ) -j $(JOBS)
	@set -e; for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ)/corpus/$$t $(FUZZ)/findings/$$t; \
	  echo "== $$t: $(FUZZ_SECONDS) s"; \
	  $(FUZZ)/fuzz/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ)/findings/$$t/ $(FUZZ)/corpus/$$t fuzz/corpus/$$t \
	    2>$(FUZZ)/$$t.log || { tail -n 60 $(FUZZ)/$$t.log; exit 1; }; \
	  grep -E 'number_of_executed_units|new_units_added|peak_rss' $(FUZZ)/$$t.log; \
	done

# The Debian package, written into the build folder.
package: configure
	cmake --build $(BUILD) -j $(JOBS) --target web_for_tests
	cmake --build $(BUILD) -j $(JOBS) --target package

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ)
