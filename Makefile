# The two entry points of the README: `make run` and `make test`.
# Both install what is missing (scripts/setup.sh), then build with CMake + Ninja.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: setup build run test test-asan bench install deb check-package clean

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
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -L 'mp3|songlist|tagupdate'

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
	rm -rf $(BUILD) $(ASAN_BUILD) out
