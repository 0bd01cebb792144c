#!/usr/bin/env bash
# Checks that the files below keep the layout of .clang-format (clang-format 14); with --fix,
# applies it to them. The list grows as files are brought to that layout; it does not reformat
# the rest of the code in one go.
set -euo pipefail
cd "$(dirname "$0")/.."
files=(
  source/dsp/cpufeatures.h
  source/dsp/synthengine.h
  source/dsp/synthengine.cpp
  source/dsp/synthenginechunks.cpp
  source/dsp/synthenginesteps.h
  source/dsp/feedbackdelaynetwork.h
  source/dsp/plannedreads.h
  source/dsp/feedbackdelaynetworkchunks.h
  source/dsp/feedbackdelaynetworkchunks.cpp
  source/dsp/allpass.h
  source/dsp/allpasschunks.h
  source/dsp/allpasschunks.cpp
  source/dsp/sineoscillatorlanes.h
  source/dsp/sineoscillatorchunks.h
  source/dsp/sineoscillatorchunks.cpp
  source/dsp/chunkedlines.h
  source/dsp/chunkplan.h
  source/dsp/chunkpoints.h
  source/dsp/widelanes.h
  source/dsp/networkcascade.h
  source/dsp/networkcascade.cpp
  source/dsp/delaychunk.cpp
  tests/dsp/networkcascade_test.cpp
  source/dsp/engineconstants.h
  tests/dsp/engine_oracle_test.cpp
  tests/dsp/engine_output_test.cpp
  tests/dsp/engine_behaviour_test.cpp
  tests/dsp/scenarios.h
  tests/dsp/feedbackdelaynetwork_test.cpp
  tests/dsp/allpass_highpass_test.cpp
  tests/dsp/stick_test.cpp
  tests/oracle/allpass.h
  tests/oracle/feedbackdelaynetwork.h
  tests/oracle/sharedunits.h
  tests/oracle/synthengine.cpp
  bench/enginecases.h
  bench/engine_bench.cpp
  bench/instructions_bench.cpp
  tools/analysis/soundmeasures.h
  tools/analysis/soundmeasures.cpp
  tools/analysis/fouriertransform.h
  tools/analysis/fouriertransform.cpp
  tools/analysis/spectrogram.h
  tools/analysis/spectrogram.cpp
  tools/analysis/contactsheet.h
  tools/analysis/contactsheet.cpp
  tools/render/packselection.h
  tools/render/packselection.cpp
  tools/render/packsummary.h
  tools/render/packsummary.cpp
  tools/render/packsummary_unavailable.cpp
  tests/tools/soundmeasures_test.cpp
  tests/tools/packsummary_test.cpp
)
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "check-format: clang-format 14 is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
case "${1:-}" in
  --fix) exec "$format" -i "${files[@]}" ;;
  "") exec "$format" --dry-run --Werror "${files[@]}" ;;
  -h|--help) echo "usage: scripts/check-format.sh [--fix]"; exit 0 ;;
  *) echo "check-format: unknown option $1 (allowed: --fix, --help)" >&2; exit 2 ;;
esac
