#!/usr/bin/env bash
# Builds Moriso (normal build) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target moriso
exec build/default/moriso "$@"
