# The two set-up commands: `make run` builds and starts the program, `make test` builds and runs every test.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
PACKAGES := g++ cmake make pkg-config libncurses-dev libgtest-dev libbenchmark-dev libvterm-dev tmux clang libclang-rt-14-dev radicale vdirsyncer vdirsyncer-doc khard abook lintian devscripts mandoc curl

.PHONY: run test build configure sanitize-build deps bench package clean

run: build
	./$(BUILD)/maplecards $(ARGS)

test: build sanitize-build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) -L sanitize --output-on-failure -j $(JOBS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

configure: deps
	cmake -S . -B $(BUILD)

# clang with AddressSanitizer and UndefinedBehaviorSanitizer: only what the soak test and the
# short fuzz runs need, which `make test` then runs (ctest label sanitize).
sanitize-build: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DMAPLECARDS_SANITIZE=ON -DMAPLECARDS_BUILD_BENCHMARKS=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target sanitize_checks

bench: build
	bench/run_benchmarks.sh $(BUILD)

# A Debian package of the program, built with CPack into $(BUILD).
package: build
	cd $(BUILD) && cpack -G DEB

# Installs the Debian packages the build and the tests need when run as root; otherwise names them.
deps:
	@missing=$$(for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	  else \
	    echo "Missing packages. Install them with:"; \
	    echo "  sudo apt-get install -y $$missing"; \
	    exit 1; \
	  fi; \
	fi

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
