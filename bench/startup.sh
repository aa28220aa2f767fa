#!/usr/bin/env bash
# Start-up time: from exec to the main window mapped and painted by the program
# itself, for moriso and for three bare Qt windows of the same size built with
# the same flags (an empty one, one with a single Japanese label, and one with
# Moriso's menu captions and a label in each of its two fonts), run in turns.
# Prints each median, moriso's ratio to each and the text windows' ratios to
# the empty one, twice: with a session bus, as on a desktop, and without one,
# where libdbus starts dbus-launch for every Qt program that looks for a screen
# reader. Uses the display in DISPLAY, or a virtual one.
#
#   bench/startup.sh [ROUNDS]      (default 31; needs the default build)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
build=build/default
probe=("$build/bench/startup/startup_probe" "${1:-31}" "$build/moriso"
       "$build/bench/startup/bare_window" "$build/bench/startup/bare_label"
       "$build/bench/startup/bare_text")
if command -v dbus-run-session >/dev/null; then
  echo "with a session bus:"
  # The bus daemon's own complaint about its file limit says nothing here.
  dbus-run-session -- "${probe[@]}" 2> >(grep -v 'fd limit' >&2)
else
  echo "with a session bus: not measured (dbus-run-session is not installed)"
fi
echo "without a session bus:"
env -u DBUS_SESSION_BUS_ADDRESS "${probe[@]}"
