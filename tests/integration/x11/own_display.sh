#!/bin/sh
# own_display.sh <program> [args...]: runs the program on a virtual X server and a session bus of its
# own, so the tests neither need nor disturb the user's display, tests running side by side share no
# pointer and no keyboard focus, and the toolkit never starts a bus through dbus-launch that would
# outlive the test. The server picks a free display number itself (-displayfd), so servers started
# at the same moment cannot race for one.
set -eu
number_file=$(mktemp)
address_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" 2>/dev/null &
server=$!
dbus-daemon --session --nofork --print-address=3 3>"$address_file" 2>/dev/null &
bus=$!
trap 'kill "$server" "$bus" 2>/dev/null; rm -f "$number_file" "$address_file"' EXIT
tries=0
until [ -s "$number_file" ] && [ -s "$address_file" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$server" 2>/dev/null || ! kill -0 "$bus" 2>/dev/null; then
    echo "own_display.sh: Xvfb or dbus-daemon did not start" >&2
    exit 1
  fi
  sleep 0.05
done
DISPLAY=":$(cat "$number_file")" DBUS_SESSION_BUS_ADDRESS=$(cat "$address_file") "$@"
