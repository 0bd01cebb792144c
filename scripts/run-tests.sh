#!/usr/bin/env bash
# Runs every test: the layout check, the plain build's suite, then the same suite built with ASan
# and UBSan, the race tests built with ThreadSanitizer (the state against the audio thread, seed
# packs on several threads), the engine's tests on the lanes' plain fallback, and the fuzz targets
# (clang) for a fixed number of runs.
set -euo pipefail
build=${1:-build}
build_asan=${2:-build-asan}
build_tsan=${3:-build-tsan}
build_fuzz=${4:-build-fuzz}
build_plain=${5:-build-plain}
jobs=$(nproc)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1}
status=0
echo "== layout of the files scripts/check-format.sh lists"
scripts/check-format.sh || status=1
echo "== tests ($build)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=1
echo "== tests with AddressSanitizer and UndefinedBehaviorSanitizer ($build_asan)"
ctest --test-dir "$build_asan" --output-on-failure -j "$(nproc)" || status=1

echo "== race tests with ThreadSanitizer ($build_tsan)"
cmake -S . -B "$build_tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVALITH_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
# The processor's state against its audio thread, seed packs rendered on several threads, and
# sounds measured on several threads through shared transform plans.
if cmake --build "$build_tsan" -j "$jobs" --target reliability_race_tests tools_render_test \
  tools_render_parallel_test tools_soundmeasures_test >/dev/null; then
  ctest --test-dir "$build_tsan" \
    -R '^(StateRace\.|RunInParallel\.|ZorvalithRenderTest\.(PackOnManyThreads|FailingSeed)|SoundMeasuresTest\.Threads)' \
    --no-tests=error --output-on-failure || status=1
else
  echo "the race tests did not build"; status=1
fi

# Where neither SSE2 nor AVX2 is compiled in, the lanes take their plain fallback: the engine's
# tests (only they) check that it gives the same bits.
echo "== engine tests on the lanes' plain fallback ($build_plain)"
plain_tests=(zorvalith_dsp_units_test zorvalith_engine_test zorvalith_engine_oracle_test)
cmake -S . -B "$build_plain" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVALITH_BENCH=OFF -DZORVALITH_PLAIN_LANES=ON >/dev/null
if cmake --build "$build_plain" -j "$jobs" --target "${plain_tests[@]}" >/dev/null; then
  for test in "${plain_tests[@]}"; do
    "$build_plain/tests/dsp/$test" --gtest_brief=1 || status=1
  done
else
  echo "the engine tests on the plain fallback did not build"; status=1
fi

echo "== fuzz targets for a fixed number of runs ($build_fuzz)"
cmake -S fuzz -B "$build_fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if cmake --build "$build_fuzz" -j "$jobs" >/dev/null; then
  ctest --test-dir "$build_fuzz" --no-tests=error --output-on-failure -j "$jobs" || status=1
else
  echo "the fuzz targets did not build"; status=1
fi
exit $status
