# Thin wrappers around the CMake presets (CMakePresets.json). Each target first installs the
# Debian packages it needs that are missing (scripts/setup.sh, with root or sudo).
#
#   make run ARGS=...       CMAKE_FLAGS=-D...     JOBS=n     PREFIX=dir (make install)
PREFIX ?= $(HOME)/.local
JOBS ?=
CMAKE_FLAGS ?=
jobs := $(if $(JOBS),-j $(JOBS))

.PHONY: help build run install test test-asan bench fuzz web test-web clean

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
	@echo "make web        install emscripten, node and npm and build the web page into"
	@echo "                build/web/ (serve it: python3 -m http.server -d build/web)"
	@echo "make test-web   the transcript suite and the core's stored results under node against"
	@echo "                the native program, and the page in headless Chromium"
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

# The web page: the program compiled with emscripten (cmake/web), the terminal from npm (pinned
# in web/package-lock.json), all in one static folder. Debian's emscripten finds its JavaScript
# optimizer's parser (acorn) among Debian's node modules.
web_env := NODE_PATH=/usr/share/nodejs
web_files := web/index.html web/page.js web/page.css web/mivok-node.js \
	build/web-wasm/mivok.js build/web-wasm/mivok.wasm \
	web/node_modules/@xterm/xterm/lib/xterm.js web/node_modules/@xterm/xterm/css/xterm.css \
	web/node_modules/@xterm/addon-image/lib/addon-image.js

web:
	@bash scripts/setup.sh web
	npm ci --prefix web --no-audit --no-fund --ignore-scripts --loglevel=error
	$(web_env) emcmake cmake -S cmake/web -B build/web-wasm -G Ninja $(CMAKE_FLAGS)
	$(web_env) cmake --build build/web-wasm $(jobs)
	rm -rf build/web
	mkdir -p build/web
	cp $(web_files) build/web/
	cp web/node_modules/@xterm/xterm/LICENSE build/web/xterm-LICENSE.txt
	cp web/node_modules/@xterm/addon-image/LICENSE build/web/addon-image-LICENSE.txt

test-web: web
	cmake --preset default $(CMAKE_FLAGS)
	cmake --build --preset default --target mivok $(jobs)
	JOBS=$(or $(JOBS),4) bash tests/web/transcripts.sh build/default/mivok build/web
	bash tests/web/core_results.sh build/web-wasm
	node web/browser_test.js build/web build/default/mivok

clean:
	rm -rf build
