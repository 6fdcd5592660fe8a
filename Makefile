# Two commands set everything up on a fresh Debian machine:
#   make run    installs what is missing, builds, and starts the game
#   make test   the same set-up, then the whole test suite
PRESET ?= default
BUILD_DIR = build/$(PRESET)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the build, the tests and the tools need.
PACKAGES = build-essential cmake pkg-config libsdl2-dev libpng-dev nlohmann-json3-dev libcli11-dev \
           libgtest-dev libgmock-dev libbenchmark-dev libsdl2-gfx-dev xvfb xauth xdotool x11-utils imagemagick \
           clang libclang-rt-14-dev valgrind python3 chromium
# The browser edition's compiler (its optimiser runs on node and needs acorn from Debian).
WEB_PACKAGES = emscripten node-acorn
WEB_DIR = build/web
WEB_PORT ?= 8015
export NODE_PATH = /usr/share/nodejs

SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test soak deps web-deps web web-serve web-test-deps configure build bench sanitize install clean

run: build
	$(BUILD_DIR)/app/flightsim $(ARGS)

# The whole suite, then the unit and harness tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer. The two-hour soak is left to `make soak`.
test: build web web-test-deps
	ctest --preset $(PRESET) -j$(JOBS) -LE soak $(CTEST_ARGS)
	cmake --preset sanitize
	cmake --build --preset sanitize -j$(JOBS)
	ctest --preset sanitize -j$(JOBS) -LE 'window|soak|web' $(CTEST_ARGS)

soak: build
	ctest --preset $(PRESET) -L soak --output-on-failure

# Installs the Debian packages named in $(1) that are missing.
define install_missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages: $$missing"; \
	  $(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

web-deps:
	$(call install_missing,$(WEB_PACKAGES))

# The browser edition: build/web/site/ holds everything a static web server needs.
web: web-deps
	emcmake cmake -S . -B $(WEB_DIR) -DCMAKE_BUILD_TYPE=MinSizeRel
	cmake --build $(WEB_DIR) -j$(JOBS)
	@echo "The site is in $(WEB_DIR)/site/"

web-serve: web
	@echo "Serving the game at http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_DIR)/site

# puppeteer-core at the version the lock file pins, for the page tests.
web-test-deps:
	cd tests/web && npm ci --no-audit --no-fund

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET) -j$(JOBS)

bench: deps
	cmake --preset bench && cmake --build --preset bench -j$(JOBS)
	bash bench/run.sh build/bench

install: build
	cmake --install $(BUILD_DIR) $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf build
