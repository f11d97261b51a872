# The two set-up commands: `make run` builds and starts the program, `make test` builds and runs every test.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
# Where `make install` puts the programs: ~/.local for a user, /usr/local for root.
PREFIX ?= $(if $(filter 0,$(shell id -u)),/usr/local,$(HOME)/.local)
# What `make run` needs to build the program, and what the tests, benchmarks and checks add.
BUILD_PACKAGES := g++ cmake make pkg-config libncurses-dev libxxhash-dev
TEST_PACKAGES := libgtest-dev libbenchmark-dev libvterm-dev tmux clang libclang-rt-14-dev radicale vdirsyncer vdirsyncer-doc khard abook lintian devscripts mandoc curl clang-format ncurses-term
PACKAGES := $(BUILD_PACKAGES) $(TEST_PACKAGES)

.PHONY: run install programs test build configure sanitize-build sanitize-configure both-trees build-tree \
        sanitize-tree deps build-deps bench package clean

# Only the two programs and their documents: the tests and benchmarks are left to `make test`.
programs: build-deps
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target maplecards maplecards-file installed_docs

run: programs
	$(BUILD)/maplecards $(ARGS)

# The programs, their man pages and the README for users, under $(PREFIX).
install: programs
	cmake --install $(BUILD) --prefix $(PREFIX) --component maplecards --strip
	@case ":$$PATH:" in *":$(PREFIX)/bin:"*) ;; *) echo "note: $(PREFIX)/bin is not on PATH";; esac

# Every test twice: in the ordinary tree, and in the sanitizer tree but for those labelled
# unsanitized (the Debian package, which is the hardened release build). The two trees are built
# side by side on JOBS compile jobs in all, which this make's job server hands out to both.
test: configure sanitize-configure
	+$(MAKE) --no-print-directory -j $(JOBS) both-trees
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --label-exclude unsanitized --output-on-failure -j $(JOBS)

both-trees: build-tree sanitize-tree

# Built within a make that hands out the jobs: no -j of their own.
build-tree:
	+cmake --build $(BUILD)
sanitize-tree:
	+cmake --build $(SANITIZE_BUILD)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

configure: deps
	cmake -S . -B $(BUILD) -DMAPLECARDS_BUILD_TESTS=ON -DMAPLECARDS_BUILD_BENCHMARKS=ON

# clang with AddressSanitizer and UndefinedBehaviorSanitizer: the whole program and every test,
# the soak test and the short fuzz runs among them.
sanitize-build: sanitize-configure
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

sanitize-configure: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DMAPLECARDS_SANITIZE=ON -DMAPLECARDS_BUILD_TESTS=ON -DMAPLECARDS_BUILD_BENCHMARKS=OFF

bench: build
	bench/run_benchmarks.sh $(BUILD)

# A Debian package of the program, built with CPack into $(BUILD).
package: build
	cd $(BUILD) && cpack -G DEB

# Install the Debian packages named when run as root; otherwise name them and stop.
define install_packages
	@missing=$$(for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	  else \
	    echo "Missing packages. Install them with:"; \
	    echo "  sudo apt-get install -y $$missing"; \
	    exit 1; \
	  fi; \
	fi
endef

build-deps:
	$(call install_packages,$(BUILD_PACKAGES))

deps:
	$(call install_packages,$(PACKAGES))

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
