#!/bin/sh
# Renders a fixed scenario with the Linux renderer through the Linux bundle and, under Wine,
# with the Windows renderer through the Windows module, then compares the two sample by
# sample; then once more with the Linux render fed back into both as their input. The maths
# libraries' sinf, cosf and powf may differ in their last bits; nothing else may.
#
#   render-comparison.sh WINE_DIR LINUX_RENDER LINUX_MODULE WINDOWS_RENDER WINDOWS_BUNDLE COMPARE OUT_DIR
set -eu
wine_dir=$1 linux_render=$2 linux_module=$3 windows_render=$4 windows_bundle=$5 compare=$6 out=$7
here=$(dirname "$0")
# Far above what the maths functions cause (about 1e-8 at a peak of 0.2), far below any real
# fault in the signal path.
tolerance=1e-5

# Notes at odd times split blocks; retriggers, a held note and settings away from the defaults
# take every stage and both note paths.
scenario="--rate 48000 --length 3 --block 512
  --note 60:0.8:0:0.1875 --note 67:0.35:0.4169:0.4166 --note 48:1:1.2757 --note 72:0.6:2.0834:0.4
  --set seed=4194303 --set retriggerStick=1 --set retriggerTremolo=1 --set fdnTime=0.02
  --set fdnFeedback=0.6 --set allpassMix=0.6 --set tremoloMix=0.5 --set tremoloFrequency=6.5
  --set randomTremoloDepth=0.3 --set stickToneMix=0.0008 --set smoothness=0.02 --set gain=0.5
  --set pitchBend=0.6"
with_input="--rate 48000 --length 2 --note 55:0.5:0.25 --set fdnFeedback=0.3 --input $out/linux.wav"

mkdir -p "$out"
rm -f "$out"/*.wav
# shellcheck disable=SC2086 # the scenarios are word lists
"$linux_render" --plugin "$linux_module" -o "$out/linux.wav" $scenario
sh "$here/wine-session.sh" run "$wine_dir" "$windows_render" --plugin "$windows_bundle" -o "$out/windows.wav" $scenario
"$linux_render" --plugin "$linux_module" -o "$out/linux-input.wav" $with_input
sh "$here/wine-session.sh" run "$wine_dir" "$windows_render" --plugin "$windows_bundle" -o "$out/windows-input.wav" $with_input
status=0
"$compare" "$out/linux.wav" "$out/windows.wav" "$tolerance" || status=1
"$compare" "$out/linux-input.wav" "$out/windows-input.wav" "$tolerance" || status=1
exit $status
