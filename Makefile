# The two commands: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo

.PHONY: run test test-asan package deps configure build bench clean

run: build
	@scripts/run-app $(BUILD_DIR)/glimmora

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure

# Every test again, on a build with the address, undefined-behaviour and leak
# sanitizers, in its own folder. What is not ours is in tests/sanitizers/.
# Not the package's test, nor speech on the real engine: under the
# sanitizers' allocator Qt's speech-dispatcher plugin takes over five minutes
# to list the engine's voices (under two seconds without); the speaker's
# callers are tested here with the fake one.
ASAN_DIR ?= build-asan
test-asan: deps
	@if [ ! -f $(ASAN_DIR)/CMakeCache.txt ]; then \
		cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLIMMORA_SANITIZE=ON; \
	fi
	cmake --build $(ASAN_DIR) --parallel 2
	cd $(ASAN_DIR) && \
		ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(CURDIR)/tests/sanitizers/ubsan.supp \
		ctest --output-on-failure -E 'e2e_package|e2e_speech'

# A .deb of the program, its desktop entry and icons: $(BUILD_DIR)/glimmora_<version>_<arch>.deb
package: build
	cd $(BUILD_DIR) && cpack -G DEB

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD_DIR)/CMakeCache.txt ]; then \
		cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE); \
	fi

build: configure
	cmake --build $(BUILD_DIR) --parallel 2

bench: build
	bench/run-all $(BUILD_DIR)
	bench/run-phrases $(BUILD_DIR)
	bench/run-draw $(BUILD_DIR)
	bench/run-flash-timing $(BUILD_DIR)
	bench/run-learning $(BUILD_DIR)
	bench/run-import $(BUILD_DIR)
	bench/run-learner $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)

.PHONY: screenshots
screenshots: build
	scripts/screenshots $(BUILD_DIR)
