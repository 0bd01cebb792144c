#!/usr/bin/env bash
# A seed range split into shards and rendered by GNU parallel, as the README shows, gives the same
# files, byte for byte, as one run over the whole range, and the shards' indexes joined give its
# index.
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
    "\"$render\" -o \"$work/sharded/{}\" --length 0.2 --jobs 1 --seeds {}-\$(( {} + $size - 1 < $last ? {} + $size - 1 : $last ))"

mkdir "$work/joined"
cp "$work"/sharded/*/*.wav "$work/joined/"
(head -n 1 "$work/sharded/100/index.csv"; tail -q -n +2 "$work"/sharded/*/index.csv | sort -t, -k1,1n) \
  > "$work/joined/index.csv"
cp "$work/whole/sheet.png" "$work/joined/" # a sheet per shard: the whole run's alone has all seeds
if ! diff -r "$work/whole" "$work/joined"; then
  echo "shards: the sharded pack differs from the whole run's" >&2
  exit 1
fi
count=$(find "$work/sharded" -name '*.wav' | wc -l)
if [ "$count" -ne 30 ]; then
  echo "shards: $count files, expected 30" >&2
  exit 1
fi
echo "shards: $count files and their index, byte for byte those of the whole run"
