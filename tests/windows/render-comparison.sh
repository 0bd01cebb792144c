#!/bin/sh
# Renders the fixed scenario through the Linux bundle and, under Wine, through the Windows
# module, then compares the two sample by sample. The maths libraries' sinf, cosf and powf may
# differ in their last bits; everything else in the audio path must agree.
#
#   render-comparison.sh WINE_DIR LINUX_RENDER LINUX_MODULE WINDOWS_RENDER WINDOWS_BUNDLE COMPARE OUT_DIR
set -eu
wine_dir=$1 linux_render=$2 linux_module=$3 windows_render=$4 windows_bundle=$5 compare=$6 out=$7
here=$(dirname "$0")
# Far above what the maths functions cause (about 1e-8 at a peak of 0.2), far below any real
# fault in the signal path.
tolerance=1e-5

mkdir -p "$out"
rm -f "$out/linux.f32" "$out/windows.f32"
"$linux_render" "$linux_module" "$out/linux.f32"
sh "$here/wine-session.sh" run "$wine_dir" "$windows_render" "$windows_bundle" "$out/windows.f32"
"$compare" "$out/linux.f32" "$out/windows.f32" "$tolerance"
