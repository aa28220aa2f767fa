#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the program's own sources
# (every layer, moriso-doc and main.cpp; not the tests, benchmarks or fuzz
# targets) in the normal build's compile commands. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang-tidy
cmake --preset default >/dev/null
cmake --build --preset default
run-clang-tidy -quiet -p build/default -j "$(nproc)" \
  "$(pwd)/(platform|document|files|app|qt|cli)/|$(pwd)/main\.cpp"
