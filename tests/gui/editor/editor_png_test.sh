#!/usr/bin/env bash
# zorvalith-editor-png at content scales: the image is the window's size at the scale, and
# factors it cannot draw at are usage errors that leave no file behind.
# Usage: editor_png_test.sh EDITOR_PNG_EXECUTABLE
set -euo pipefail
tool=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/zorvalith-editor-png-XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0

# Width and height from the PNG header: big-endian words at bytes 16 and 20.
size_of() {
  local words
  words=$(od -An -tu1 -j16 -N8 "$1" | tr -s ' ' | sed 's/^ //')
  set -- $words
  echo "$(( ($1 << 24) | ($2 << 16) | ($3 << 8) | $4 ))x$(( ($5 << 24) | ($6 << 16) | ($7 << 8) | $8 ))"
}

check_size() { # expected, then the tool's arguments
  local expected=$1
  shift
  "$tool" "$@" -o "$work/editor.png"
  local seen
  seen=$(size_of "$work/editor.png")
  if [ "$seen" != "$expected" ]; then
    echo "editor-png $*: $seen, expected $expected" >&2
    status=1
  fi
}

check_size 710x425
check_size 710x425 --scale 1
check_size 1065x638 --scale 1.5
check_size 1420x850 --scale 2
check_size 1065x638 --scale 1.5 --credits
check_size 2130x1275 --scale 3

rm -f "$work/editor.png"
for factor in 0.5 0.999 4.01 nan inf -2 two ""; do
  if "$tool" --scale "$factor" -o "$work/editor.png" 2>"$work/stderr"; then
    echo "editor-png --scale '$factor' succeeded" >&2
    status=1
  else
    code=$?
    lines=$(wc -l <"$work/stderr")
    if [ "$code" -ne 2 ] || [ "$lines" -ne 1 ]; then
      echo "editor-png --scale '$factor': exit $code with $lines lines on stderr, expected 2 and 1" >&2
      status=1
    fi
  fi
  if [ -e "$work/editor.png" ] || [ -e "$work/editor.png.part" ]; then
    echo "editor-png --scale '$factor' left a file" >&2
    status=1
  fi
done
exit $status
