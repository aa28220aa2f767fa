#!/usr/bin/env bash
# Moriso as a screen reader sees it. Starts build/default/moriso on $DISPLAY in a
# D-Bus session of its own with the accessibility bus on, prints its accessible
# tree over AT-SPI, then the events that the given keys cause (arguments are
# passed to scripts/atspi_tree.py), and ends the program.
#   DISPLAY=:18 scripts/accessibility.sh --keys 'key ctrl+Tab' --keys 'key plus'
# Needs at-spi2-core, python3-pyatspi (gir1.2-atspi-2.0) and xdotool; with
# MORISO_DOCUMENT set, that document is opened at start-up.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="${MORISO_PROGRAM:-$here/../build/default/moriso}"

if [ -z "${MORISO_IN_SESSION:-}" ]; then
  export MORISO_IN_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
trap 'kill "${app:-}" "$bus" 2>/dev/null || true' EXIT
sleep 1
# Qt's bridge starts when the session says a screen reader runs, or when told to.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" ${MORISO_DOCUMENT:+"$MORISO_DOCUMENT"} &
app=$!
sleep 2
/usr/bin/python3 "$here/atspi_tree.py" "$@"
