#!/usr/bin/env bash
# Builds the Debian package from the build with CPack in a scratch folder, checks
# its control data (computed library dependencies, the fonts, the recommended
# translations) and its contents, and runs lintian on it, which must report no
# error. Lintian's other findings are printed for the reader. HOMEPAGE and
# MAINTAINER are the build's MORISO_HOMEPAGE (empty for none) and
# MORISO_PACKAGE_MAINTAINER.
#
#   check_package.sh BUILD_DIR VERSION HOMEPAGE MAINTAINER
set -euo pipefail
build="$1" version="$2" homepage="$3" maintainer="$4"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  exit 1
fi
deb="$scratch/moriso_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$scratch"; cat "$scratch/cpack.log"; exit 1; }

field() { dpkg-deb --field "$deb" "$1"; }
depends=$(field Depends)
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for package in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6 qt6-qpa-plugins \
               fonts-ipafont-gothic fonts-ipafont-mincho; do
  grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done
grep -q qt6-translations-l10n <<<"$(field Recommends)" || fail "Recommends lacks qt6-translations-l10n"
[ "$(field Package)" = moriso ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
# The package names only the addresses it was given: no Homepage field without a
# homepage, and the maintainer in the control data and the changelog.
[ "$(field Homepage)" = "$homepage" ] || fail "Homepage: '$(field Homepage)', not '$homepage'"
[ "$(field Maintainer)" = "$maintainer" ] || fail "Maintainer: $(field Maintainer)"
signature=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/moriso/changelog.gz | gzip -dc |
  sed -n 's/^ -- \(.*\)  .*/\1/p')
[ "$signature" = "$maintainer" ] || fail "the changelog is signed by '$signature'"

dpkg-deb --contents "$deb" >"$scratch/contents"
for file in ./usr/bin/moriso ./usr/bin/moriso-doc ./usr/share/applications/moriso.desktop \
            ./usr/share/mime/packages/moriso.xml ./usr/share/metainfo/moriso.metainfo.xml \
            ./usr/share/icons/hicolor/scalable/apps/moriso.svg ./usr/share/doc/moriso/copyright \
            ./usr/share/doc/moriso/changelog.gz ./usr/share/man/man1/moriso.1.gz; do
  grep -q " $file\$" "$scratch/contents" || fail "the package lacks $file"
done
if grep -Ev ' root/root ' "$scratch/contents" | grep -q .; then
  fail "files not owned by root: $(grep -Ev ' root/root ' "$scratch/contents" | head -3)"
fi

# Lintian warns that it runs as root when it does; that is the machine, not the
# package.
lintian --fail-on error --display-info --tag-display-limit 0 "$deb" >"$scratch/lintian" 2>&1 ||
  fail "lintian reports an error"
grep -v 'running with root privileges' "$scratch/lintian" || true
# Built with the distribution's hardening flags: no tag may say one is missing.
if grep -q 'hardening-' "$scratch/lintian"; then
  fail "lintian reports missing hardening"
fi

[ "$failures" -eq 0 ] || exit 1
echo "package $(basename "$deb") checked"
