# Two commands set everything up on a fresh Debian machine:
#   make run    installs what is missing, builds, and starts the game
#   make test   the same set-up, then the whole test suite
PRESET ?= default
BUILD_DIR = build/$(PRESET)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the build, the tests and the tools need.
PACKAGES = build-essential cmake pkg-config libsdl2-dev libpng-dev nlohmann-json3-dev libcli11-dev \
           libgtest-dev libgmock-dev libbenchmark-dev libsdl2-gfx-dev libinih-dev xvfb xauth xdotool x11-utils imagemagick \
           clang libclang-rt-14-dev valgrind python3 python3-numpy python3-pil

SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test soak deps configure build bench sanitize install clean

run: build
	$(BUILD_DIR)/app/flightsim $(ARGS)

# The whole suite, then the unit and harness tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer. The two-hour soak is left to `make soak`.
test: build
	ctest --preset $(PRESET) -j$(JOBS) -LE soak $(CTEST_ARGS)
	cmake --preset sanitize
	cmake --build --preset sanitize -j$(JOBS)
	ctest --preset sanitize -j$(JOBS) -LE 'window|soak' $(CTEST_ARGS)

soak: build
	ctest --preset $(PRESET) -L soak --output-on-failure

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages: $$missing"; \
	  $(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q $$missing; \
	fi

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
