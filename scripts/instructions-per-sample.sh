#!/bin/sh
# Instructions per sample of the engine's steady state, counted by callgrind (valgrind), for each
# case of the engine benchmark: repeatable for the same build whatever else the machine is doing,
# unlike its timings. The cases run side by side through GNU parallel.
#   scripts/instructions-per-sample.sh [ENGINE ...]   ENGINE: eight (default; needs AVX2), four, oracle
# BUILD names the build folder (default build), JOBS the cases run at once (default 6).
set -eu
build=${BUILD:-build}
program="$build/bench/zorvalith-instructions-bench"

# --case PATCH RATE ENGINE: one line of the table, the callgrind total over the samples counted.
if [ "${1:-}" = --case ]; then
  out=$(mktemp)
  trap 'rm -f "$out" "$out.log"' EXIT
  samples=$(valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" \
    "$program" "$2" "$3" "$4" 2>"$out.log" | sed -n 's/^samples counted: //p')
  if [ -z "$samples" ]; then
    echo "instructions-per-sample: $2 $3 $4 failed:" >&2
    cat "$out.log" >&2
    exit 1
  fi
  total=$(sed -n 's/^summary: //p; s/^totals: //p' "$out" | head -n 1)
  printf '%-9s %6s %-7s %14s %8.0f\n' "$2" "$3" "$4" "$total" "$(echo "$total / $samples" | bc -l)"
  exit 0
fi

[ -x "$program" ] || { echo "instructions-per-sample: no $program; run make first" >&2; exit 2; }
for tool in valgrind parallel bc; do
  command -v $tool >/dev/null || { echo "instructions-per-sample: $tool is missing (scripts/install-deps.sh)" >&2; exit 2; }
done
[ $# -gt 0 ] || set -- eight

printf '%-9s %6s %-7s %14s %8s\n' patch rate engine instructions /sample
for engine in "$@"; do
  for rate in 48000 96000; do
    for patch in default heaviest gliding; do echo "$patch $rate $engine"; done
  done
done | BUILD="$build" parallel --keep-order --colsep ' ' --jobs "${JOBS:-6}" "$0" --case {1} {2} {3}
