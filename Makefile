# make run: install what is missing, build, play the demo. make test: the same, then every test headless.
BUILD_DIR ?= build
WERROR := $(if $(filter true 1 yes,$(CI)),ON,OFF)
JOBS ?= $(shell nproc)

SANITIZE_DIR ?= build-sanitize
ASSERTIONS_DIR ?= build-assertions
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 300
# LeakSanitizer stops every thread to scan at exit, and now and then crashes doing so while the
# software rasteriser's worker threads are alive; with LP_NUM_THREADS=0 it draws on the calling
# thread (the same pictures, bit for bit).
SANITIZER_ENVIRONMENT := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/leaks.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LP_NUM_THREADS=0

.PHONY: all deps build run test test-plain test-sanitized test-assertions test-fuzz fuzz fuzz-build bench golden clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DBRELVIK_WARNINGS_AS_ERRORS=$(WERROR)

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Says in one line when there is no display, before building anything.
run:
	$(if $(DISPLAY)$(WAYLAND_DISPLAY),,$(error no display to show the demo on: neither DISPLAY nor WAYLAND_DISPLAY is set))
	@$(MAKE) --no-print-directory build
	./$(BUILD_DIR)/brelvik

# Every test three times: as built for use, under AddressSanitizer and UndefinedBehaviorSanitizer,
# and with the standard library's assertions.
test: test-plain test-sanitized test-assertions test-fuzz

test-plain: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-sanitized: deps
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DBRELVIK_SANITIZE=ON -DBRELVIK_BENCHMARKS=OFF \
		-DBRELVIK_WARNINGS_AS_ERRORS=$(WERROR)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	$(SANITIZER_ENVIRONMENT) ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

test-assertions: deps
	cmake -S . -B $(ASSERTIONS_DIR) -G Ninja -DBRELVIK_LIBSTDCXX_ASSERTIONS=ON -DBRELVIK_BENCHMARKS=OFF \
		-DBRELVIK_WARNINGS_AS_ERRORS=$(WERROR)
	cmake --build $(ASSERTIONS_DIR) -j $(JOBS)
	ctest --test-dir $(ASSERTIONS_DIR) --output-on-failure -j $(JOBS)

# Benchmarks, never part of `make test`: this machine is shared and its timings are noisy.
bench: build
	./$(BUILD_DIR)/bench/brelvik_bench
	./$(BUILD_DIR)/bench/brelvik_frame_cost_bench
	for scene in BallsScene FractalsScene; do \
		valgrind --tool=callgrind --callgrind-out-file=$(BUILD_DIR)/callgrind.$$scene \
			--toggle-collect="*$$scene::draw*" ./$(BUILD_DIR)/bench/brelvik_frame_cost_bench --frames 10000 \
			>/dev/null 2>&1; \
		echo "$$scene::draw: $$(callgrind_annotate $(BUILD_DIR)/callgrind.$$scene | \
			awk '/PROGRAM TOTALS/ { gsub(",", "", $$1); print int($$1 / 10000) }') instructions per frame"; \
	done
	./$(BUILD_DIR)/bench/brelvik_startup_bench 7

# Re-renders the golden frames on purpose, after a change that is meant to change the pictures.
golden: build
	for t in $$(cat tests/golden/times.txt); do \
		./$(BUILD_DIR)/brelvik-capture --at $$t --size 480x270 --out tests/golden/frame-$$t.png || exit 1; \
	done

# The fuzzer over the loader, the NUL check and the quoting of error texts: `make fuzz` for a bounded
# run (FUZZ_SECONDS), and a smoke of a few seconds as part of `make test`.
fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DBRELVIK_FUZZ=ON -DBRELVIK_TESTS=OFF \
		-DBRELVIK_BENCHMARKS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target brelvik_text_fuzzer
	mkdir -p $(FUZZ_DIR)/corpus && cp src/tavolune/shaders/* $(FUZZ_DIR)/corpus/

fuzz: fuzz-build
	$(FUZZ_DIR)/brelvik_text_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=8192 $(FUZZ_DIR)/corpus

test-fuzz: fuzz-build
	$(FUZZ_DIR)/brelvik_text_fuzzer -max_total_time=5 -max_len=8192 $(FUZZ_DIR)/corpus

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(ASSERTIONS_DIR) $(FUZZ_DIR)
