# Every target first makes sure the packages are there, then builds with CMake.
MAKEFLAGS += --no-print-directory
JOBS     ?= $(shell nproc)
BUILD    ?= build
SANBUILD ?= build-sanitize
FUZZBUILD ?= build-fuzz
TSANBUILD ?= build-tsan
CMAKE_FLAGS ?=

.PHONY: all setup build demo test sanitize tsan bench fuzz clean

all: build

setup:
	@bash scripts/setup

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@bash scripts/demo $(BUILD)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 300

sanitize: setup
	@cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DPORT_SANITIZE=ON -DPORT_FAULT_INJECTION=ON -DPORT_BUILD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SANBUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SANBUILD) --output-on-failure -j $(JOBS) --timeout 600

# The thread sanitizer over every test program; scripts/tsan.supp lists what
# it may not report, each entry with its reason.
tsan: setup
	@cmake -S . -B $(TSANBUILD) -DCMAKE_BUILD_TYPE=Debug -DPORT_TSAN=ON -DPORT_BUILD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TSANBUILD) -j $(JOBS)
	@TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/scripts/tsan.supp" \
	  ctest --test-dir $(TSANBUILD) --output-on-failure -j $(JOBS) --timeout 600

bench: build
	@python3 scripts/bench_report.py $(BUILD)/bench

fuzz: setup
	@CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPORT_FUZZ=ON \
	  -DPORT_BUILD_TESTS=OFF -DPORT_BUILD_BENCH=OFF -DPORT_BUILD_TOOLS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZBUILD) -j $(JOBS)
	@bash scripts/fuzz $(FUZZBUILD) $(FUZZ_SECONDS)

# Installs under $(PREFIX) (below $(DESTDIR) when that is set).
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, in $(BUILD)/package.
deb: build
	@cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/package/*.deb

clean:
	rm -rf $(BUILD) $(SANBUILD) $(FUZZBUILD) $(TSANBUILD)
