#!/bin/sh
# own_display.sh <program> [args...]: runs the program on a virtual X server of its own, so the
# tests neither need nor disturb the user's display, and tests running side by side share no
# pointer and no keyboard focus. The server picks a free display number itself (-displayfd), so
# servers started at the same moment cannot race for one.
set -eu
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; rm -f "$number_file"' EXIT
tries=0
until [ -s "$number_file" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$server" 2>/dev/null; then
    echo "own_display.sh: Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.05
done
DISPLAY=":$(cat "$number_file")" "$@"
