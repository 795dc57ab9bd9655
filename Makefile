# make run: install what is missing, build, play the demo. make test: the same, then every test headless.
BUILD_DIR ?= build
WERROR := $(if $(filter true 1 yes,$(CI)),ON,OFF)
JOBS ?= $(shell nproc)

.PHONY: all deps build run test bench golden clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DBRELVIK_WARNINGS_AS_ERRORS=$(WERROR)

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make run: no display to show the demo on (neither DISPLAY nor WAYLAND_DISPLAY is set)"; \
		exit 1; \
	fi
	./$(BUILD_DIR)/brelvik

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD_DIR)/bench/brelvik_bench

# Re-renders the golden frames on purpose, after a change that is meant to change the pictures.
golden: build
	for t in $$(cat tests/golden/times.txt); do \
		./$(BUILD_DIR)/brelvik-capture --at $$t --size 480x270 --out tests/golden/frame-$$t.png || exit 1; \
	done

clean:
	rm -rf $(BUILD_DIR)
