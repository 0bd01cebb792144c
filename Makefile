# Entry points for people: everything installs what is missing, then builds with CMake.
BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_TSAN ?= build-tsan
BUILD_FUZZ ?= build-fuzz
BUILD_PLAIN ?= build-plain
BUILD_WIN64 ?= build-win64
JOBS       ?= $(shell nproc)
DEMO_DIR   ?= demo
FUZZ_SECONDS ?= 60
FUZZERS    := processor_state_fuzzer controller_state_fuzzer preset_reader_fuzzer

.PHONY: all deps build demo test fuzz bench install clean windows bank-sheet

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@scripts/demo.sh $(BUILD) $(DEMO_DIR)

test: build
	@cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DZORVALITH_SANITIZE=ON -DZORVALITH_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_ASAN) -j $(JOBS)
	@scripts/run-tests.sh $(BUILD) $(BUILD_ASAN) $(BUILD_TSAN) $(BUILD_FUZZ) $(BUILD_PLAIN)

# Each fuzz target for FUZZ_SECONDS, from the seed corpus and what earlier runs found.
fuzz: deps
	@cmake -S fuzz -B $(BUILD_FUZZ) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_FUZZ) -j $(JOBS)
	@for f in $(FUZZERS); do \
	  echo "== $$f for $(FUZZ_SECONDS) s"; \
	  $(BUILD_FUZZ)/$$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(BUILD_FUZZ)/ $(BUILD_FUZZ)/corpus/$$f fuzz/corpus || exit 1; \
	done

# The 64-bit Windows bundle, cross-built: $(BUILD_WIN64)/Zorvalith.vst3
# The factory bank beside it, in $(BUILD_WIN64)/presets: the same files as the Linux build's.
windows: build
	@cmake -S . -B $(BUILD_WIN64) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release -DZORVALITH_TESTS=OFF -DZORVALITH_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_WIN64) -j $(JOBS)
	@rm -rf $(BUILD_WIN64)/presets && cp -r $(BUILD)/presets $(BUILD_WIN64)/presets

bench: build
	@$(BUILD)/bench/zorvalith-bench
	@$(BUILD)/bench/zorvalith-tail-bench
	@$(BUILD)/bench/zorvalith-pack-bench

# The bundle, and the factory bank in the user preset folder that VST 3 hosts scan.
PRESET_DIR ?= $(HOME)/.vst3/presets/Vurdle/Zorvalith
install: build
	@mkdir -p $(HOME)/.vst3
	@rm -rf $(HOME)/.vst3/Zorvalith.vst3
	@cp -r $(BUILD)/Zorvalith.vst3 $(HOME)/.vst3/
	@echo "installed $(HOME)/.vst3/Zorvalith.vst3"
	@mkdir -p "$(PRESET_DIR)"
	@cp $(BUILD)/presets/*.vstpreset "$(PRESET_DIR)/"
	@echo "installed $$(ls $(BUILD)/presets/*.vstpreset | wc -l) factory presets in $(PRESET_DIR)"

# The page of the factory bank's measures, written again from a fresh render of every preset.
bank-sheet: build
	@$(BUILD)/zorvalith-bank-sheet presets/factory-bank.txt $(BUILD)/presets > doc/factory-presets.md.tmp
	@mv doc/factory-presets.md.tmp doc/factory-presets.md
	@echo "wrote doc/factory-presets.md"

clean:
	@rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_TSAN) $(BUILD_FUZZ) $(BUILD_PLAIN)
