# make run: install what watching needs, build the demo and its watch mode, play it.
# make test: everything, then every test.
# make check: the unit, GL and preview test programs of the built tests' tree, in under two minutes.
# Each build folder's configuration is a preset of CMakePresets.json, named where it is used; the
# folders below are the presets' own, one folder to a preset, so that no command reconfigures the
# folder of another.
# The tests preset's: everything, the tests and the benchmarks (make test, build, check, golden).
BUILD_DIR := build
# The tools preset's: the demo, the launcher, brelvik-capture and brelvik-preview, and nothing of
# the tests (make run, capture, preview, watch, video).
TOOLS_DIR := build-tools
# The demo preset's, the demo alone, which only a developer builds by hand.
DEMO_DIR := build-demo
WERROR := $(if $(filter true 1 yes,$(CI)),ON,OFF)
JOBS ?= $(shell nproc)
# Twice as many tests as processors: the whole-program tests spend most of their time waiting.
TEST_JOBS ?= $(shell echo $$(( $$(nproc) * 2 )))

CHECKED_DIR := build-checked
# The browser edition: the static folder the page is served from, and emscripten's build folder.
WEB_DIR := build-web
WEB_OBJECTS_DIR := build-emscripten
WEB_PORT ?= 8000
# A release: its files in dist/, made anew from build-release/; RELEASE_VIDEO=short for a video of
# one second, which make test checks, instead of the whole demo.
RELEASE_VIDEO ?= full
# RELEASE_REUSE=1: the package from $(BUILD_DIR)'s programs, the Windows and web editions from
# $(WINDOWS_DIR) and $(WEB_DIR), as they are.
RELEASE_REUSE ?= 0
# The Windows edition, cross-built with mingw-w64.
WINDOWS_DIR := build-windows
FUZZ_DIR := build-fuzz
FUZZ_SECONDS ?= 300
# $(call configure,PRESET) configures the preset's folder, $(call build,PRESET) builds it.
configure = cmake --preset $(1) -DBRELVIK_WARNINGS_AS_ERRORS=$(WERROR)
build = cmake --build --preset $(1) -j $(JOBS)
# Says in one line, before installing or building anything, that there is nothing to show it on.
need_display = $(if $(DISPLAY)$(WAYLAND_DISPLAY),,$(error no display to show $(1) on: neither DISPLAY nor WAYLAND_DISPLAY is set))

.PHONY: all deps deps-capture deps-video build capture preview watch video web web-build web-test-deps run windows \
	release release-check release-check-tools release-check-test release-root test-release test-release-run \
	test test-build test-plain test-checked test-fuzz test-plain-run test-checked-run test-fuzz-run checked-build check \
	fuzz fuzz-build bench bench-plots golden clean

all: build

# Each command installs only the packages of what it does (scripts/install-deps.sh --list SET).
deps:
	@bash scripts/install-deps.sh test
deps-capture:
	@bash scripts/install-deps.sh capture
deps-video:
	@bash scripts/install-deps.sh video

# Everything, tests and benchmarks included.
build: test-build
	$(call build,build)

# What the tests run: everything but the benchmarks, which the sanitized build compiles; with the
# package's install rules, so that make test's release packages the programs it has just tested.
test-build: deps
	$(call configure,tests)
	$(call build,tests)

# The demo, and the watch mode that plays in its place where the display cannot give it 16 samples
# (most displays): brelvik-preview, built beside it with only what the two need. RUN_OPTIONS passes
# the launcher's options on, for instance RUN_OPTIONS=--demo-only.
run:
	$(call need_display,the demo)
	@bash scripts/install-deps.sh capture
	$(call configure,tools)
	$(call build,run)
	@bash scripts/run-demo.sh ./$(TOOLS_DIR)/brelvik $(RUN_OPTIONS)

# The offline renderer, with what it needs but nothing of the tests.
capture: deps-capture
	$(call configure,tools)
	$(call build,capture)

# The preview, built and started from here, where it finds the shaders it watches;
# PREVIEW_OPTIONS passes options on, for instance PREVIEW_OPTIONS="--at 20000".
preview:
	$(call need_display,the preview)
	@bash scripts/install-deps.sh capture
	$(call configure,tools)
	$(call build,preview)
	./$(TOOLS_DIR)/brelvik-preview $(PREVIEW_OPTIONS)

# The demo live for a viewer whose display cannot give it 16 samples: fullscreen, once, then exit.
watch:
	$(call need_display,the demo)
	@bash scripts/install-deps.sh capture
	$(call configure,tools)
	$(call build,preview)
	./$(TOOLS_DIR)/brelvik-preview --watch

# The demo as a 1080p60 video, for a display that cannot show it live.
video: deps-video capture
	./$(TOOLS_DIR)/brelvik-capture --fps 60 --size 1920x1080 --overwrite --out brelvik.mp4

# The browser edition, built into $(WEB_DIR)/: a static folder that any web server can host, and
# brelvik.html in it, the page in one file that plays where it is opened.
web-build:
	@bash scripts/install-deps.sh web
	$(call configure,web) >/dev/null
	$(call build,web)

# The browser edition, served on the loopback until Ctrl+C, with the python that emscripten brings.
web: web-build
	@exec python3 scripts/serve-page.py $(WEB_DIR) $(WEB_PORT)

# The Windows edition: $(WINDOWS_DIR)/brelvik.exe and the zip a Windows viewer downloads (CPack's).
# Its pure tests are built too where Google Test's sources are installed (make test's set).
windows:
	@bash scripts/install-deps.sh windows
	$(call configure,windows) >/dev/null
	$(call build,windows)
	cpack --preset windows

# What a viewer downloads, in dist/: the Debian package, the Windows zip, the page's zip, the video
# and SHA256SUMS, each built from a clean build folder.
release:
	@bash scripts/install-deps.sh release
	BRELVIK_WARNINGS_AS_ERRORS=$(WERROR) BRELVIK_RELEASE_REUSE=$(RELEASE_REUSE) \
		BRELVIK_LINUX_DIR=$(BUILD_DIR) BRELVIK_WINDOWS_DIR=$(WINDOWS_DIR) BRELVIK_WEB_DIR=$(WEB_DIR) \
		bash scripts/make-release.sh $(RELEASE_VIDEO)

# Each file of dist/ used as a downloader would, without the source tree: the package in a clean
# Debian root (made once, kept in build-release-check/), the page from a plain static server, the
# video probed, the Windows zip under Wine. The X session, the GL stand-in and the browser's driver
# are the tests'.
release-check: web-test-deps release-check-tools
	bash scripts/release-check.sh $(RELEASE_VIDEO) $(BUILD_DIR)
release-check-tools:
	@bash scripts/install-deps.sh release
	cmake --build $(BUILD_DIR) -j $(JOBS) --target brelvik_x_session_run brelvik_gl_standin brelvik_wine_gl_standin brelvik-capture

# The release check itself checked: on copies of dist/ with a fault planted, each must make it fail.
release-check-test: release-check-tools
	bash tests/release/release_check_test.sh $(BUILD_DIR)

# The clean Debian root that the release check installs the package into, made once.
release-root:
	@bash scripts/install-deps.sh release
	bash scripts/release-check.sh --root-only

# The browser tests' drivers, at the versions of their lock file; the browsers are Debian's
# chromium and firefox-esr.
web-test-deps: deps
	@command -v npm >/dev/null || bash scripts/install-deps.sh npm
	@test -f tests/web/node_modules/playwright-core/package.json -a \
		-f tests/web/node_modules/puppeteer-core/package.json || \
		(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)

# Every test twice: as built for use, and in one build under AddressSanitizer and
# UndefinedBehaviorSanitizer with the standard library's assertions on; then a short fuzz. One
# after the other: compiling the sanitized build beside the first pass was measured no faster,
# the tests and the compiler both wanting the processors.
# The steps that mostly wait run beside the ones that compute: the clean Debian root of the release
# check (the network) beside the first build and pass, and the release's check (real-time runs, a
# browser, Wine) beside the sanitized and fuzzing builds. The first pass's three builds (the
# desktop, the page, Windows) and the browsers' npm packages are made side by side: the page's
# link and the Windows zip are mostly one process each.
test: deps
	$(MAKE) --no-print-directory -j4 test-plain release-root
	$(MAKE) --no-print-directory -j2 test-release-run checked-build fuzz-build
	$(MAKE) --no-print-directory test-checked-run
	$(MAKE) --no-print-directory test-fuzz-run

# Each pass alone, built first.
test-plain: test-build web-build windows web-test-deps
	$(MAKE) --no-print-directory test-plain-run
# A release with a one-second video, checked as its downloaders would use it; its package and its
# Windows and web editions are made from the trees that the first pass has just built and tested.
# The check of the check runs beside it, on copies of that dist/.
test-release: test-plain
	$(MAKE) --no-print-directory test-release-run
test-release-run:
	$(MAKE) --no-print-directory release RELEASE_VIDEO=short RELEASE_REUSE=1
	$(MAKE) --no-print-directory -j2 release-check release-check-test RELEASE_VIDEO=short
test-checked: checked-build
	$(MAKE) --no-print-directory test-checked-run

# make test's two passes run a test that fails once more (the presets' repeat until-pass): a
# whole-program test on a machine loaded by twice as many tests as processors can lose a race with
# the clock it cannot control, while a fault fails both runs. ctest's log keeps the first failure.
test-plain-run:
	ctest --preset tests -j $(TEST_JOBS)

# The developer's fast loop: the unit, GL and preview test programs (CMakePresets.json's check),
# after building what changed in the tests' tree.
check:
	@test -f $(BUILD_DIR)/CMakeCache.txt || $(call configure,tests)
	$(call build,tests)
	ctest --preset check -j $(TEST_JOBS)

# A unity build: one source per target builds in little more than half the time, and the first
# pass's build, file by file, already shows that every file compiles on its own.
checked-build: deps
	$(call configure,sanitized)
	$(call build,sanitized)

# The sanitized pass leaves out, by the tests' labels (tests/CMakeLists.txt), the two runs that play
# the whole 30 seconds in real time (real_time), whose code is run under the sanitizers by the
# shorter whole-program tests, and twice they would take a third of the sanitized run; the page in
# the browser (browser) and the Windows edition under Wine (wine), where the sanitizers have nothing
# to look at. LeakSanitizer stops every thread to scan at exit, and now and then crashes doing so
# while one of the driver's threads is alive or ending: with LP_NUM_THREADS=0 the software
# rasteriser draws on the calling thread (the same pictures, bit for bit), and without its shader
# cache Mesa starts no thread to write it. Both are CMakePresets.json's sanitized test preset.
test-checked-run:
	ctest --preset sanitized -j $(TEST_JOBS)

# Benchmarks, never part of `make test`: this machine is shared and its timings are noisy.
bench: build web-build web-test-deps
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
	./$(BUILD_DIR)/bench/brelvik_reload_bench 15
	./$(BUILD_DIR)/bench/brelvik_keys_editor_bench
	./$(BUILD_DIR)/bench/brelvik_music_bench
	bash bench/capture_bench.sh $(BUILD_DIR)
	node bench/page_bench.mjs $(BUILD_DIR) $(WEB_DIR)
	node bench/page_first_frame.mjs $(WEB_DIR)

# The benchmarks' figures as pictures in bench/plots/, each from a run of its own made here, with
# gnuplot; BENCH_PLOTS_OPTIONS=--draw-only draws them again from the last runs' output.
bench-plots: build web-build web-test-deps
	@bash scripts/install-deps.sh bench
	bash bench/plots.sh $(BUILD_DIR) $(WEB_DIR) $(BENCH_PLOTS_OPTIONS)

# Re-renders the golden frames on purpose, after a change that is meant to change the pictures.
golden: build
	for t in $$(cat tests/golden/times.txt); do \
		./$(BUILD_DIR)/brelvik-capture --at $$t --size 480x270 --overwrite --out tests/golden/frame-$$t.png || exit 1; \
	done

# The fuzzer over the loader, the NUL check and the quoting of error texts: `make fuzz` for a bounded
# run (FUZZ_SECONDS), and a smoke of a few seconds as part of `make test`.
fuzz-build: deps
	$(call configure,fuzz)
	$(call build,fuzz)
	mkdir -p $(FUZZ_DIR)/corpus && cp src/tavolune/shaders/* $(FUZZ_DIR)/corpus/

fuzz: fuzz-build
	$(FUZZ_DIR)/brelvik_text_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=8192 $(FUZZ_DIR)/corpus

test-fuzz: fuzz-build
	$(MAKE) --no-print-directory test-fuzz-run
test-fuzz-run:
	$(FUZZ_DIR)/brelvik_text_fuzzer -max_total_time=5 -max_len=8192 $(FUZZ_DIR)/corpus

# Every build folder and the release's files; the release check's clean Debian root stays, as it
# took the network to make.
clean:
	rm -rf $(BUILD_DIR) $(TOOLS_DIR) $(DEMO_DIR) $(CHECKED_DIR) $(FUZZ_DIR) $(WEB_DIR) \
		$(WEB_OBJECTS_DIR) $(WINDOWS_DIR) build-release dist
