# The two commands: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo

.PHONY: run test package deps configure build bench clean

run: build
	@scripts/run-app $(BUILD_DIR)/glimmora

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure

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
	bench/run-flash-timing $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)

.PHONY: screenshots
screenshots: build
	scripts/screenshots $(BUILD_DIR)
