#!/usr/bin/env bash
# Runs every test: the plain build's suite, then the same suite built with ASan and UBSan.
set -euo pipefail
build=${1:-build}
build_asan=${2:-build-asan}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
echo "== tests ($build)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=1
echo "== tests with AddressSanitizer and UndefinedBehaviorSanitizer ($build_asan)"
ctest --test-dir "$build_asan" --output-on-failure -j "$(nproc)" || status=1
exit $status
