# Two commands set everything up on a fresh Debian machine:
#   make run    installs what building and running the game needs, builds the game, and starts it
#   make test   installs the rest of the tools, then runs the whole test suite
# `make package` makes the Debian package (build/play/packages/flightsim_*.deb).
PRESET ?= default
BUILD_DIR = build/$(PRESET)
# The player's build: Release, no tests, in a folder of its own so that alternating
# `make run` and `make test` never reconfigures either.
PLAY_DIR = build/play
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# What building and running the game needs: a compiler, CMake with Ninja, and six libraries.
PLAY_PACKAGES = g++ make cmake ninja-build pkg-config libsdl2-dev libpng-dev nlohmann-json3-dev libcli11-dev libinih-dev libgif-dev

# Everything: the game, the tests, the benchmarks, the tools, and the package checks.
PACKAGES = $(PLAY_PACKAGES) build-essential \
           libgtest-dev libgmock-dev libbenchmark-dev libsdl2-gfx-dev xvfb xauth xdotool x11-utils imagemagick openbox \
           clang libclang-rt-14-dev valgrind python3 python3-numpy python3-pil \
           dpkg-dev file lintian appstream desktop-file-utils man-db groff-base chromium

# The browser edition's compiler (its optimiser runs on node and needs acorn from Debian), brotli
# for the site's compressed copies and rsvg-convert for its app icons.
WEB_PACKAGES = emscripten node-acorn brotli librsvg2-bin
WEB_DIR = build/web
WEB_PORT ?= 8015
export NODE_PATH = /usr/share/nodejs

# npm for the page tests: Debian's, unless an npm command is already there (a nodejs from
# elsewhere brings its own, and Debian's npm package would conflict with it).
NPM_PACKAGE = $(if $(shell command -v npm 2>/dev/null),,npm)

# What `make fresh-check` needs on the host to build and watch a fresh Debian system.
FRESH_CHECK_PACKAGES = debootstrap git xvfb xdotool imagemagick python3

# $(call install_missing,PACKAGES,APT-OPTIONS): installs those of PACKAGES that are missing, with
# sudo when not root; without root or sudo it says the line to run as root and stops.
define install_missing
@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
missing=$$(echo $$missing); \
if [ -n "$$missing" ]; then \
  if [ "$$(id -u)" = 0 ]; then sudo=; \
  elif command -v sudo >/dev/null 2>&1; then sudo=sudo; \
  else \
    echo "These Debian packages are missing: $$missing" >&2; \
    echo "Installing them needs root. Run as root:" >&2; \
    echo "  apt-get update && apt-get install -y$(if $(2), $(2)) $$missing" >&2; \
    echo "then run make$(if $(MAKECMDGOALS), $(MAKECMDGOALS)) again." >&2; \
    exit 1; \
  fi; \
  echo "Installing missing packages: $$missing"; \
  $$sudo apt-get update -q && $$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q$(if $(2), $(2)) $$missing; \
fi
endef

# $(call forget_other_generator,BUILD_DIR): a build folder that an older checkout configured
# for another build tool than Ninja loses its CMake cache, so that CMake configures it afresh
# instead of stopping on the generator mismatch.
define forget_other_generator
@if [ -f $(1)/CMakeCache.txt ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' $(1)/CMakeCache.txt; then \
  echo "$(1) was configured for another build tool: configuring it again for Ninja"; \
  rm -rf $(1)/CMakeCache.txt $(1)/CMakeFiles; \
fi
endef

.PHONY: run play-deps play-build test soak deps web-deps web web-serve web-test-deps configure build bench sanitize install package fresh-check clean

run: play-build
	$(PLAY_DIR)/app/flightsim $(ARGS)

play-deps:
	$(call install_missing,$(PLAY_PACKAGES),--no-install-recommends)

# Configured once; later builds re-run CMake by themselves when a CMakeLists.txt changes.
# PLAY_CMAKE_ARGS are added to that first configuration (CI: -DCMAKE_COMPILE_WARNING_AS_ERROR=ON).
play-build: play-deps
	$(call forget_other_generator,$(PLAY_DIR))
	@[ -f $(PLAY_DIR)/CMakeCache.txt ] || cmake --preset play $(PLAY_CMAKE_ARGS)
	cmake --build --preset play -j$(JOBS)

# The whole suite, then the unit and harness tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer. The two-hour soak is left to `make soak`; the package checks
# build their own Release package and need no second run.
test: build web web-test-deps
	ctest --preset $(PRESET) -j$(JOBS) -LE soak $(CTEST_ARGS)
	$(call forget_other_generator,build/sanitize)
	cmake --preset sanitize
	cmake --build --preset sanitize -j$(JOBS)
	ctest --preset sanitize -j$(JOBS) -LE 'window|soak|package|web' $(CTEST_ARGS)

soak: build
	ctest --preset $(PRESET) -L soak --output-on-failure

deps:
	$(call install_missing,$(PACKAGES),)

web-deps:
	$(call install_missing,$(WEB_PACKAGES),)

# The browser edition: build/web/site/ holds everything a static web server needs.
web: web-deps
	emcmake cmake -S . -B $(WEB_DIR) -DCMAKE_BUILD_TYPE=MinSizeRel
	cmake --build $(WEB_DIR) -j$(JOBS)
	@echo "The site is in $(WEB_DIR)/site/"

web-serve: web
	node web/serve.mjs --site $(WEB_DIR)/site --port $(WEB_PORT)

# puppeteer-core, axe-core and Lighthouse at the versions the lock file pins, for the page tests.
web-test-deps:
	$(call install_missing,$(NPM_PACKAGE),)
	cd tests/web && npm ci --no-audit --no-fund

# web-deps first: the page tests are registered only where CMake finds node.
configure: deps web-deps
	$(call forget_other_generator,$(BUILD_DIR))
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET) -j$(JOBS)

bench: deps
	$(call forget_other_generator,build/bench)
	cmake --preset bench && cmake --build --preset bench -j$(JOBS)
	bash bench/run.sh build/bench

# `make install PREFIX=$$HOME/.local`: the binary in bin/, the desktop entry, icons, metainfo and
# manual page under share/.
install: play-build
	cmake --install $(PLAY_DIR) $(if $(PREFIX),--prefix $(PREFIX))

# The Debian package, from the Release build (the binary goes to /usr/games there).
package: play-build
	$(call install_missing,dpkg-dev file,--no-install-recommends)
	cpack --preset package

# The README's two commands on a fresh Debian 12 system, as CI runs them (needs root).
fresh-check:
	@[ "$$(id -u)" = 0 ] || { echo "make fresh-check builds a Debian system in a chroot: run it as root" >&2; exit 2; }
	$(call install_missing,$(FRESH_CHECK_PACKAGES),--no-install-recommends)
	bash tests/fresh/fresh-check.sh

clean:
	rm -rf build
