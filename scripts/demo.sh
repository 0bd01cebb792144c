#!/usr/bin/env bash
# Renders demo sounds with the freshly built bundle (through its VST 3 interfaces) and says where
# they are. Usage: scripts/demo.sh BUILD_DIR DEMO_DIR
set -euo pipefail
build=${1:-build}
demo=${2:-demo}
render="$build/zorvalith-render"
if [ ! -x "$render" ]; then
  echo "demo: $render is missing; build first (make build)" >&2
  exit 1
fi
mkdir -p "$demo"

# One strike with the factory settings.
"$render" -o "$demo/strike.wav"

# A short sequence: accents and ghost notes, each note redrawing the resonators.
"$render" -o "$demo/sequence.wav" --length 6 \
  --note 60:1.0:0 --note 60:0.35:0.5 --note 67:0.6:1.0 --note 60:0.35:1.5 \
  --note 72:0.9:2.0 --note 60:0.3:2.25 --note 64:0.6:2.5 --note 60:1.0:3.0

# A long, darker ring: more feedback in the networks and a slower stick.
"$render" -o "$demo/long-ring.wav" --length 8 \
  --set fdnFeedback=1.2 --set stickDecay=0.5 --set gain=0.02

# A sample pack: the same strike for 64 seeds, one file each, with their measures (index.csv)
# and a contact sheet of their spectrograms (sheet.png).
"$render" -o "$demo/seeds" --length 3 --seeds 1-64

# Every factory preset: one note at velocity 0.8, as the bank's sheet of measures renders it.
mkdir -p "$demo/presets"
for preset in "$build"/presets/*.vstpreset; do
  name=$(basename "$preset" .vstpreset)
  "$render" -o "$demo/presets/$name.wav" --length 6 --preset "$preset"
done

# The editor window as it opens, and with its credits shown; and as it opens on a screen at 200 %.
"$build/zorvalith-editor-png" -o "$demo/editor.png"
"$build/zorvalith-editor-png" --credits -o "$demo/editor-credits.png"
"$build/zorvalith-editor-png" --scale 2 -o "$demo/editor@2x.png"

echo "demo sounds and editor pictures in $demo/:"
for file in "$demo"/*.wav "$demo"/*.png; do
  echo "  $file"
done
echo "a pack of 64 seeds in $demo/seeds/: its measures in $demo/seeds/index.csv, its contact sheet in $demo/seeds/sheet.png"
echo "the factory presets, one file each ($(ls "$demo"/presets/*.wav | wc -l) of them), in $demo/presets/"
