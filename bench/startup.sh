#!/usr/bin/env bash
# Start-up time: from exec to the main window mapped and painted, for moriso and
# for three bare Qt windows of the same size built with the same flags (an empty
# one, one with a single Japanese label, and one with Moriso's menu captions and a
# label in each of its two fonts), run in turns. Prints each median and
# moriso's ratio to each. Uses the display in DISPLAY, or a virtual one.
#
#   bench/startup.sh [ROUNDS]      (default 31; needs the default build)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
build=build/default
exec "$build/bench/startup/startup_probe" "${1:-31}" "$build/moriso" \
  "$build/bench/startup/bare_window" "$build/bench/startup/bare_label" \
  "$build/bench/startup/bare_text"
