# Thin wrappers around the CMake presets. `make run` builds and starts the program,
# `make test` builds and runs every test.
.PHONY: run test setup build test-asan fuzz bench clean

setup:
	@bash scripts/setup.sh

build: setup
	cmake --preset default
	cmake --build --preset default

run: build
	./build/default/mivok $(ARGS)

test: build
	ctest --preset default

test-asan: setup
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

clean:
	rm -rf build
