#!/bin/sh
# Wine for the Windows tests: one prefix and one virtual X display, started before the tests
# and stopped after them, all kept in DIR.
#
#   wine-session.sh start DIR               make the prefix, start Xvfb and a wineserver
#   wine-session.sh run DIR PROGRAM [ARG]   run a Windows program in that session
#   wine-session.sh stop DIR                stop the wineserver and Xvfb
set -eu
command=$1
dir=$2
shift 2
export WINEPREFIX="$dir/prefix"
export WINEDEBUG=-all
# No Mono or Gecko (nothing here needs .NET or HTML, and their installers would ask), and no
# menu entries for the desktop outside the prefix.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

display() {
  DISPLAY=":$(cat "$dir/display")"
  export DISPLAY
}

case $command in
start)
  mkdir -p "$dir"
  # What an interrupted earlier run may have left behind.
  wineserver --kill 2>/dev/null || true
  if [ -s "$dir/xvfb.pid" ]; then
    kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
  fi
  rm -f "$dir/display" "$dir/xvfb.pid"
  # Xvfb chooses a free display and writes its number to descriptor 3. Its output goes to a
  # file and not to ctest, which would otherwise wait for it to end.
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp </dev/null 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  echo $! >"$dir/xvfb.pid"
  tries=0
  until [ -s "$dir/display" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ] || ! kill -0 "$(cat "$dir/xvfb.pid")" 2>/dev/null; then
      echo "Xvfb did not start:" >&2
      cat "$dir/xvfb.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  display
  mkdir -p "$WINEPREFIX"
  # One server for the whole session, so that no test's wine leaves a server holding its output.
  wineserver --persistent </dev/null >"$dir/wineserver.log" 2>&1
  wineboot --init </dev/null >"$dir/wineboot.log" 2>&1
  # Arial is not on a Linux machine; Liberation Sans has the same metrics.
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans' /f </dev/null >/dev/null 2>&1
  echo "wine session ready on display $DISPLAY"
  ;;
run)
  display
  exec wine "$@" </dev/null
  ;;
stop)
  wineserver --kill 2>/dev/null || true
  if [ -s "$dir/xvfb.pid" ]; then
    kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
    rm -f "$dir/xvfb.pid"
  fi
  ;;
*)
  echo "wine-session.sh: unknown command '$command' (allowed: start, run, stop)" >&2
  exit 2
  ;;
esac
