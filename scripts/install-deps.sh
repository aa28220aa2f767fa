#!/usr/bin/env bash
# Installs, from Debian's packages, whatever building, running or testing Moriso
# needs and the machine lacks. Uses apt-get as root, sudo otherwise.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev libfontconfig-dev
  libx11-dev libxdamage-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # The accessibility tests switch Qt's accessibility on without a screen reader.
  qt6-base-private-dev
  nlohmann-json3-dev libpugixml-dev libcmark-dev libcli11-dev
  fonts-ipafont-mincho fonts-ipafont-gothic
  # The icons are rendered from their drawings; the package's library
  # dependencies are computed by dpkg-shlibdeps.
  librsvg2-bin dpkg-dev
  # What the installed tree and the package are checked with.
  desktop-file-utils appstream libxml2-utils shared-mime-info libglib2.0-bin man-db lintian
)
# Extra packages for a caller's purpose, e.g. "xvfb xauth" to run without a desktop.
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq "${missing[@]}"
