# Thin wrappers around the CMake presets (CMakePresets.json). Each target first installs the
# Debian packages it needs that are missing (scripts/setup.sh, with root or sudo).
#
#   make run ARGS=...       CMAKE_FLAGS=-D...     JOBS=n     PREFIX=dir (make install)
PREFIX ?= $(HOME)/.local
JOBS ?=
CMAKE_FLAGS ?=
jobs := $(if $(JOBS),-j $(JOBS))

.PHONY: help build run install test test-asan bench fuzz clean

help:
	@echo "make help       this list (also plain make)"
	@echo "make build      install what building needs and build the program (statically"
	@echo "                linked, RelWithDebInfo): build/default/mivok"
	@echo "make run        build as for build and start the program; ARGS=... are its options"
	@echo "make install    build as for run and install mivok and its manual page under"
	@echo "                PREFIX (now $(PREFIX)): mivok in PREFIX/bin"
	@echo "make test       also install the test tools, build with the tests and run them all"
	@echo "make test-asan  the tests under AddressSanitizer and UndefinedBehaviorSanitizer (Debug)"
	@echo "make bench      install the benchmark tools and run every benchmark (Release)"
	@echo "make fuzz       install clang 14 and run each fuzz target for 60 seconds"
	@echo "make clean      remove build/"

build:
	@bash scripts/setup.sh run
	cmake --preset run $(CMAKE_FLAGS)
	cmake --build --preset run $(jobs)

run: build
	./build/default/mivok $(ARGS)

install: build
	cmake --install build/default --prefix "$(PREFIX)"

test:
	@bash scripts/setup.sh test
	cmake --preset default $(CMAKE_FLAGS)
	cmake --build --preset default $(jobs)
	ctest --preset default $(jobs)

test-asan:
	@bash scripts/setup.sh test
	cmake --preset asan $(CMAKE_FLAGS)
	cmake --build --preset asan $(jobs)
	ctest --preset asan $(jobs)

bench:
	@bash scripts/setup.sh ci
	bash scripts/bench.sh

fuzz:
	@bash scripts/setup.sh ci
	bash scripts/fuzz.sh 60

clean:
	rm -rf build
