#!/usr/bin/env bash
# A seed range split into shards and rendered by GNU parallel, as the README shows, gives the same
# files, byte for byte, as one run over the whole range.
# Usage: shards_test.sh RENDER_EXECUTABLE
set -euo pipefail
render=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/zorvalith-shards-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$render" -o "$work/whole" --length 0.2 --seeds 100-129 --jobs 2

# Shards of 8 seeds from 100 to 129; the last one is cut to the range's end.
first=100 last=129 size=8
seq "$first" "$size" "$last" |
  parallel --jobs 3 --halt now,fail=1 \
    "\"$render\" -o \"$work/sharded\" --length 0.2 --jobs 1 --seeds {}-\$(( {} + $size - 1 < $last ? {} + $size - 1 : $last ))"

if ! diff -r "$work/whole" "$work/sharded"; then
  echo "shards: the sharded pack differs from the whole run's" >&2
  exit 1
fi
count=$(find "$work/sharded" -type f | wc -l)
if [ "$count" -ne 30 ]; then
  echo "shards: $count files, expected 30" >&2
  exit 1
fi
echo "shards: $count files, byte for byte those of the whole run"
