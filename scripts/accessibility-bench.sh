#!/usr/bin/env bash
# The window benchmarks as a screen reader user has the window: on $DISPLAY (an
# X server; Xvfb will do), in a D-Bus session of its own with the accessibility
# bus on and a listener registered for every event a screen reader hears, so
# that Qt's bridge sends them all.
#   DISPLAY=:18 scripts/accessibility-bench.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bench="${MORISO_BENCH:-$here/../build/default/bench/bench_window_commands_bench}"

if [ -z "${MORISO_IN_SESSION:-}" ]; then
  export MORISO_IN_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
sleep 1
/usr/bin/python3 - <<'PY' &
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib
count = [0]
def heard(event):
    count[0] += 1
listener = Atspi.EventListener.new(heard)
for kind in ("focus:", "object:", "window:"):
    listener.register(kind)
GLib.MainLoop().run()
PY
listener=$!
trap 'kill "$listener" "$bus" 2>/dev/null || true' EXIT
sleep 1
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 MORISO_BENCH_ACCESSIBLE=1 MORISO_BENCH_ON_DISPLAY=1 \
  QT_QPA_PLATFORM=xcb "$bench"
