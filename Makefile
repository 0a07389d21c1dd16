# The two entry points of the README: `make run` and `make test`.
# Both install what is missing (scripts/setup.sh), then build with CMake + Ninja.
BUILD ?= build
ASAN_BUILD ?= build-asan
ASAN_FULL_BUILD ?= build-asan-full
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)

# Leaks inside system libraries (libdbus) that stay allocated at exit;
# never a suppression for our own code.
LSAN_SUPPRESSIONS = $(CURDIR)/scripts/lsan-system.supp
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(LSAN_SUPPRESSIONS):print_suppressions=0

.PHONY: setup build run test test-asan test-asan-full fuzz bench install deb check-package clean

setup:
	bash scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	bash scripts/run-demo.sh $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-asan

# The Qt-free core (MP3 analysis, tag writing, tag update, song list) under ASan + UBSan.
test-asan: setup
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DREDOZ_SANITIZE=ON -DREDOZ_CORE_ONLY=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) -L 'mp3|songlist|tagupdate'

# The whole program (Qt windows, dialogs, engines, scripts) under ASan + UBSan.
test-asan-full: setup
	cmake -S . -B $(ASAN_FULL_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DREDOZ_SANITIZE=ON -DREDOZ_BENCH=OFF
	cmake --build $(ASAN_FULL_BUILD) -j $(JOBS)
	cd $(ASAN_FULL_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# Every libFuzzer target (fuzz/*_fuzz.cpp) built with clang and run FUZZ_SECONDS each from
# its seeds in fuzz/corpus/<target>/; `make fuzz FUZZ_TARGETS="M3u_fuzz"` runs only some.
fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DREDOZ_FUZZ=ON -DREDOZ_CORE_ONLY=ON -DREDOZ_TESTS=OFF -DREDOZ_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	bash scripts/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

bench: build
	bash scripts/run-bench.sh $(BUILD)

install: build
	cmake --install $(BUILD)

# The Debian package, out/redoz3uduruv_<version>_amd64.deb, and its checks (validators,
# lintian, install-run-purge on this machine).
deb: setup
	bash scripts/build-deb.sh

check-package: deb
	bash scripts/check-package.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(ASAN_FULL_BUILD) $(FUZZ_BUILD) out
