# Entry points: `make demo`, `make test`, `make app`, `make test-sanitize`, `make bench`, `make fuzz`.
JOBS ?= $(shell nproc)
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
CMAKE_FLAGS ?=

.PHONY: setup build demo app test test-sanitize test-tsan bench fuzz format format-check clean

setup:
	@bash scripts/setup

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The road of one scan, headless: sign-in on the sign-in screen against the demo scan store (on 127.0.0.1, in
# the process), the library, the download of the first scan with its progress, the viewer; writes the four
# views and a picture of each page into the app's data folder and prints where they are.
DATA_DIR ?= $(if $(XDG_DATA_HOME),$(XDG_DATA_HOME),$(HOME)/.local/share)/tavrisk
demo: build
	$(BUILD)/tavrisk demo --out "$(DATA_DIR)/demo" --screenshots "$(DATA_DIR)/demo/pages"

# The app in a window, against the demo scan store; the demo account is printed at start.
app: build
	$(BUILD)/tavrisk app

# Tests talk to 127.0.0.1 only: keep a proxy setting of the machine out of their way.
export no_proxy = 127.0.0.1,localhost
export NO_PROXY = 127.0.0.1,localhost

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# intercept_tls_get_addr=0: the sanitizer runtime of GCC 12 and clang 14 can take a dynamic TLS block of a
# loaded library (Mesa's) for one of an old glibc and read a bogus range from it, so the leak check at exit
# crashed now and then ("Tracer caught signal 11") on tests that pass. Pointers kept only in another
# library's dynamic TLS are not ours to check.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test-sanitize: setup
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRISK_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) --timeout 600

# ThreadSanitizer run of the async runtime's tests (by hand, not in CI).
test-tsan: setup
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRISK_TSAN=ON $(CMAKE_FLAGS)
	cmake --build build-tsan -j $(JOBS) --target tests_engine
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -L engine -R 'Task|ThreadPool|Dispatcher|Cancellation|Progress|Delay'

bench: setup
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRISK_BENCH=ON $(CMAKE_FLAGS)
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# libFuzzer runs (by hand, not in CI): each target of fuzz/ is built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, writes its seeds (made by the project's fixture makers) and runs for
# FUZZ_SECONDS; a finding (its input is kept under FUZZ_BUILD/findings) fails the run. A target may name
# libFuzzer flags of its own in a line "// fuzz flags: ..." of its source. FUZZ_TARGETS picks targets by a
# shell pattern of their names (`make fuzz FUZZ_TARGETS='Package*'`).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= *
fuzz: setup
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTAVRISK_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz
	@mkdir -p $(FUZZ_BUILD)/findings; \
	for target in $(FUZZ_BUILD)/fuzz_$(FUZZ_TARGETS); do \
	  [ -f "$$target" ] && [ -x "$$target" ] || continue; \
	  name=$$(basename $$target); corpus=$(FUZZ_BUILD)/corpus/$$name; \
	  rm -rf $$corpus; TAVRISK_FUZZ_SEEDS=$$corpus $$target || exit 1; \
	  echo "fuzz: $$name for $(FUZZ_SECONDS) s from $$(ls $$corpus | wc -l) seeds"; \
	  $(SANITIZER_ENV) $$target $$corpus -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -close_fd_mask=3 \
	    $$(sed -n 's|^// fuzz flags: ||p' fuzz/$${name#fuzz_}Fuzz.cpp) \
	    -artifact_prefix=$(FUZZ_BUILD)/findings/$$name- > $(FUZZ_BUILD)/$$name.log 2>&1; \
	  status=$$?; grep -E '^stat::(number_of_executed_units|new_units_added)' $(FUZZ_BUILD)/$$name.log; \
	  if [ $$status -ne 0 ]; then echo "fuzz: $$name found something (see $(FUZZ_BUILD)/$$name.log)"; exit 1; fi; \
	done; echo "fuzz: no findings"

# Every C++ source of the tree, for clang-format (`make format` rewrites, `make format-check` fails on a change).
FORMAT_SOURCES = $(shell find engine foundation viewer service app dicom cli support tests bench fuzz \
  \( -name '*.h' -o -name '*.cpp' \) | sort)
format:
	@clang-format -i $(FORMAT_SOURCES)

format-check:
	@clang-format --dry-run --Werror $(FORMAT_SOURCES) && echo "format-check: every source is formatted"

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) build-tsan build-bench $(FUZZ_BUILD)
