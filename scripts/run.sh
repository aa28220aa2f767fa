#!/usr/bin/env bash
# Builds Moriso and moriso-doc (normal build) and starts Moriso.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target moriso moriso-doc
exec build/default/moriso "$@"
