# Entry points for people and CI. Each target first installs the Debian packages it needs and no others
# (tools/setup.sh GROUP...); the build trees are CMakePresets.json's, built with Ninja.
JOBS ?= $(shell nproc)
SANITIZE ?= 0
ARGS ?=
PREFIX ?= /usr/local
WERROR := $(if $(CI),ON,OFF)
TEST_PRESET := $(if $(filter 1,$(SANITIZE)),sanitize,debug)

# Configures the tree of preset $(1), with the extra cache settings $(2); its progress lines are dropped,
# warnings and errors still show.
# A tree first made by another generator cannot switch to Ninja, so it is made afresh.
define configure
	@if [ -f build/$(1)/CMakeCache.txt ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$$' build/$(1)/CMakeCache.txt; then \
	    echo "Removing build/$(1): it was made for another generator"; rm -rf build/$(1); fi
	cmake --preset $(1) -DFENNICK_WARNINGS_AS_ERRORS=$(WERROR) $(2) >/dev/null
endef

.PHONY: all help setup build run test bench fuzz assets package install clean

all: build

help: ## List the targets and the variables they read
	@echo "Targets:"
	@grep -E '^[a-z]+:.*## ' $(firstword $(MAKEFILE_LIST)) | sed -E 's/^([a-z]+):.*## /  make \1\t/' | expand -t 16
	@echo "Variables:"
	@echo "  JOBS=N             parallel compile and test jobs (default: every core)"
	@echo "  ARGS=\"...\"         options for the game, e.g. make run ARGS=\"--screenshot\""
	@echo "  SANITIZE=1         make test: AddressSanitizer and UndefinedBehaviorSanitizer build"
	@echo "  CTEST_ARGS=\"...\"   make test: options for ctest, e.g. CTEST_ARGS=\"-L e2e\""
	@echo "  FUZZ_SECONDS=N     make fuzz: seconds per fuzz target (default 10)"
	@echo "  PREVIEW=FOLDER     make assets: also write PNG previews there"
	@echo "  PREFIX=FOLDER      make install: where to install (default /usr/local; DESTDIR is honoured too)"
	@echo "  CI=1               warnings are errors"

setup: ## Install the packages of every target
	@bash tools/setup.sh build run test bench fuzz package

build: ## Release build of the game into build/bin
	@bash tools/setup.sh build
	$(call configure,release)
	cmake --build --preset release -j$(JOBS)

run: build ## Build, then start the game (100 frames under a virtual X server when DISPLAY is unset)
	@bash tools/setup.sh run
	@bash tools/run_game.sh $(ARGS)

test: ## Debug build with tests, then every test suite
	@bash tools/setup.sh build run test
	$(call configure,$(TEST_PRESET))
	cmake --build --preset $(TEST_PRESET) -j$(JOBS)
	ctest --preset $(TEST_PRESET) -j$(JOBS) $(CTEST_ARGS)

bench: ## Release benchmarks, run one after another
	@bash tools/setup.sh build run bench
	$(call configure,bench)
	cmake --build --preset bench -j$(JOBS)
	bash tools/run_benchmarks.sh $(CURDIR)/build/bin-bench

fuzz: ## libFuzzer targets built with clang, each run briefly on its seed corpus
	@bash tools/setup.sh build fuzz
	$(call configure,fuzz)
	cmake --build --preset fuzz -j$(JOBS)
	bash tools/run_fuzzers.sh $(CURDIR)/build/bin-fuzz $(FUZZ_SECONDS)

assets: ## Regenerate every texture, the sprite font, both models and the sounds under assets/, and the icon
	@bash tools/setup.sh build assets
	$(call configure,release)
	cmake --build --preset release --target fennick_asset_generator -j$(JOBS)
	$(CURDIR)/build/bin/fennick_asset_generator $(if $(PREVIEW),--preview $(PREVIEW)) $(CURDIR)

package: ## The Debian package build/package/fennick_<version>_amd64.deb
	@bash tools/setup.sh build package
	$(call configure,package)
	cmake --build --preset package -j$(JOBS)
	cd build/package && cpack -G DEB
	@ls build/package/fennick_*.deb

install: ## Release build installed under PREFIX: bin/fennick, share/fennick, desktop entry, icon, man page
	@bash tools/setup.sh build
	$(call configure,release,-DCMAKE_INSTALL_PREFIX=$(PREFIX))
	cmake --build --preset release -j$(JOBS)
	cmake --install build/release

clean: ## Remove build/
	rm -rf build
