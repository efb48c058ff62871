# Entry points for people and CI. Each target installs what is missing first.
JOBS ?= $(shell nproc)
SANITIZE ?= 0
WERROR := $(if $(CI),ON,OFF)

ifeq ($(SANITIZE),1)
TEST_TREE := build/sanitize
TEST_BIN := $(CURDIR)/build/bin-sanitize
SANITIZE_FLAG := ON
else
TEST_TREE := build/debug
TEST_BIN := $(CURDIR)/build/bin-debug
SANITIZE_FLAG := OFF
endif

.PHONY: all setup build run test bench fuzz assets clean

all: build

setup:
	@bash tools/setup.sh

build: setup
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DFENNICK_BUILD_TESTS=OFF \
	    -DFENNICK_WARNINGS_AS_ERRORS=$(WERROR) -DFENNICK_BIN_DIR=$(CURDIR)/build/bin
	cmake --build build/release -j$(JOBS)

run: build
	@bash tools/run_game.sh

test: setup
	cmake -S . -B $(TEST_TREE) -DCMAKE_BUILD_TYPE=Debug -DFENNICK_BUILD_TESTS=ON \
	    -DFENNICK_WARNINGS_AS_ERRORS=$(WERROR) -DFENNICK_SANITIZE=$(SANITIZE_FLAG) -DFENNICK_BIN_DIR=$(TEST_BIN)
	cmake --build $(TEST_TREE) -j$(JOBS)
	cd $(TEST_TREE) && ctest --output-on-failure -j$(JOBS) $(CTEST_ARGS)

bench: setup
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFENNICK_BUILD_TESTS=OFF -DFENNICK_BUILD_BENCHMARKS=ON \
	    -DFENNICK_BIN_DIR=$(CURDIR)/build/bin-bench
	cmake --build build/bench -j$(JOBS)
	bash tools/run_benchmarks.sh $(CURDIR)/build/bin-bench

fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENNICK_BUILD_TESTS=OFF \
	    -DFENNICK_BUILD_FUZZERS=ON -DFENNICK_BIN_DIR=$(CURDIR)/build/bin-fuzz
	cmake --build build/fuzz -j$(JOBS) --target fennick_fuzzers
	bash tools/run_fuzzers.sh $(CURDIR)/build/bin-fuzz $(FUZZ_SECONDS)

# Regenerates every texture, the sprite font and both models under assets/; PREVIEW=folder also writes PNGs.
assets: setup
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DFENNICK_BUILD_TESTS=OFF \
	    -DFENNICK_WARNINGS_AS_ERRORS=$(WERROR) -DFENNICK_BIN_DIR=$(CURDIR)/build/bin
	cmake --build build/release --target fennick_asset_generator -j$(JOBS)
	$(CURDIR)/build/bin/fennick_asset_generator $(if $(PREVIEW),--preview $(PREVIEW)) $(CURDIR)

clean:
	rm -rf build
