#!/usr/bin/env bash
# Installs the build into a scratch folder (DESTDIR, prefix /usr) and checks the
# tree as a desktop would read it: the desktop entry, the icons it names at every
# size, the file type and that MEMO.TRR and memo.trr are of it, the AppStream
# data, the man pages, the copyright file and the program's data. HOMEPAGE is
# the build's MORISO_HOMEPAGE, empty when it has none; the AppStream data is
# also rendered from its template the other way and checked as well.
#
#   check_install.sh BUILD_DIR SOURCE_DIR VERSION "ICON_SIZES" [HOMEPAGE]
set -euo pipefail
build="$1" source="$2" version="$3" sizes="$4" homepage="${5:-}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >"$scratch/install.log" ||
  { cat "$scratch/install.log"; exit 1; }
usr="$scratch/root/usr"
share="$usr/share"

for program in moriso moriso-doc; do
  [ -x "$usr/bin/$program" ] || fail "bin/$program is not installed"
done

# The desktop entry.
desktop="$share/applications/moriso.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
entry() { sed -n "s/^$1=//p" "$desktop"; }
exec_line=$(entry Exec)
[ -x "$usr/bin/${exec_line%% *}" ] || fail "Exec=$exec_line names no installed program"
mime_type=$(entry MimeType)
mime_type="${mime_type%;}"
[ "$mime_type" = application/x-moriso ] || fail "MimeType=$mime_type"

# Icons: the program icon the entry names and the file type's icon, as PNG at
# every size, each really that size, and as SVG.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
check_icon() {
  local context="$1" name="$2" size png
  for size in $sizes; do
    png="$share/icons/hicolor/${size}x${size}/$context/$name.png"
    if [ ! -f "$png" ]; then
      fail "no $name icon at $size px"
      continue
    fi
    [ "$(od -An -c -j1 -N3 "$png" | tr -d ' ')" = PNG ] || fail "$png is not a PNG file"
    [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png")"
  done
  xmllint --noout "$share/icons/hicolor/scalable/$context/$name.svg" ||
    fail "no scalable $name icon"
  for png in "$share"/icons/hicolor/*/"$context/$name.png"; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    [ "$(png_size "$png")" = "$size" ] || fail "$png is in the $size folder"
  done
}
check_icon apps "$(entry Icon)"
check_icon mimetypes "${mime_type/\//-}"

# The file type: a valid package that update-mime-database accepts, whose glob
# catches the outline file in any letter case and nothing else of the set.
xmllint --noout "$share/mime/packages/moriso.xml" || fail "xmllint: the MIME package"
mkdir -p "$scratch/mime/mime/packages" "$scratch/home" "$scratch/docs"
cp "$share/mime/packages/moriso.xml" "$scratch/mime/mime/packages/"
XDG_DATA_DIRS="$scratch/mime" update-mime-database "$scratch/mime/mime" ||
  fail "update-mime-database rejects the MIME package"
printf 'A\r\n\tB\r\n' >"$scratch/docs/seed"
for file in MEMO.TRR memo.trr Memo.Trr MEMO.TXT MEMO.DAT; do
  cp "$scratch/docs/seed" "$scratch/docs/$file"
  type=$(XDG_DATA_HOME="$scratch/home" XDG_DATA_DIRS="$scratch/mime:/usr/share" \
    gio info -a standard::content-type "$scratch/docs/$file" 2>/dev/null |
    sed -n 's/.*standard::content-type: //p')
  case "$file" in
  *.[Tt][Rr][Rr]) [ "$type" = "$mime_type" ] || fail "$file is '$type', not $mime_type" ;;
  *) [ "$type" != "$mime_type" ] || fail "$file is taken for a document" ;;
  esac
done

# AppStream. The component ID is the desktop file's name, moriso, which the
# window also gives itself; AppStream would rather have a reverse domain name.
# With a homepage the data names it and takes the screenshot from the source
# published there; without one it names no address at all.
check_metainfo() {
  local metainfo="$1" homepage="$2" release launchable url screenshot
  appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info "$metainfo" ||
    fail "appstreamcli validate: $metainfo (homepage '$homepage')"
  release=$(xmllint --xpath 'string(/component/releases/release[1]/@version)' "$metainfo")
  [ "$release" = "$version" ] || fail "the newest AppStream release is '$release', not $version"
  launchable=$(xmllint --xpath 'string(/component/launchable[@type="desktop-id"])' "$metainfo")
  [ -f "$share/applications/$launchable" ] || fail "launchable $launchable is not installed"
  url=$(xmllint --xpath 'string(/component/url[@type="homepage"])' "$metainfo")
  screenshot=$(xmllint --xpath 'string(/component/screenshots/screenshot/image)' "$metainfo")
  if [ -z "$homepage" ]; then
    [ "$(xmllint --xpath 'count(//url | //screenshots)' "$metainfo")" = 0 ] ||
      fail "AppStream data without a homepage names an address: '$url' '$screenshot'"
  else
    [ "$url" = "$homepage" ] || fail "the AppStream homepage is '$url', not $homepage"
    [ "$screenshot" = "$homepage/raw/main/docs/screenshot.png" ] ||
      fail "the AppStream screenshot is '$screenshot'"
    [ -f "$source/${screenshot#"$homepage"/raw/main/}" ] ||
      fail "screenshot $screenshot is not in the source"
  fi
}
check_metainfo "$share/metainfo/moriso.metainfo.xml" "$homepage"
other_homepage=
[ -n "$homepage" ] || other_homepage=https://moriso.example
if cmake -DTEMPLATE="$source/dist/moriso.metainfo.xml.in" -DOUTPUT="$scratch/other.metainfo.xml" \
  -DMORISO_HOMEPAGE="$other_homepage" -P "$source/dist/metainfo.cmake"; then
  check_metainfo "$scratch/other.metainfo.xml" "$other_homepage"
else
  fail "the AppStream template does not render with homepage '$other_homepage'"
fi

# Man pages: one per program, rendering without a warning.
for program in moriso moriso-doc; do
  page="$share/man/man1/$program.1.gz"
  if [ ! -f "$page" ]; then
    fail "no man page for $program"
    continue
  fi
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$scratch/page" 2>"$scratch/warnings" ||
    fail "man -l $page"
  [ ! -s "$scratch/warnings" ] || fail "man -l $page warns: $(cat "$scratch/warnings")"
  grep -q "^NAME" "$scratch/page" || fail "man -l $page renders no NAME section"
  cp "$scratch/page" "$scratch/$program.page"
done
# moriso-doc's page describes every command that its --help lists.
commands=$("$usr/bin/moriso-doc" --help | sed -n '/^[A-Za-z]*ommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
[ -n "$commands" ] || fail "moriso-doc --help lists no commands"
# The section is taken whole first: grep -q stops reading at its first match,
# which would fail a pipe from sed under pipefail once the section is long.
section=$(sed -n '/^COMMANDS/,/^[A-Z]/p' "$scratch/moriso-doc.page")
for command in $commands; do
  grep -qw -- "$command" <<<"$section" ||
    fail "the moriso-doc man page does not describe its command $command"
done

# The copyright file carries the licence's terms.
copyright="$share/doc/moriso/copyright"
grep -q "^License: MIT" "$copyright" || fail "the copyright file names no MIT licence"
holder=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
grep -qx "Copyright: $holder" "$copyright" || fail "the copyright file lacks the holder $holder"
source_line=$(sed -n '/^$/q; /^Source:/p' "$copyright")
if [ -z "$homepage" ]; then
  [ -z "$source_line" ] || fail "the copyright file names a source without a homepage: $source_line"
else
  [ "$source_line" = "Source: $homepage" ] || fail "the copyright file's source is '$source_line'"
fi
while IFS= read -r line; do
  [ -z "$line" ] || grep -qxF " $line" "$copyright" || fail "the copyright file lacks: $line"
done < <(sed 1,4d "$source/LICENSE")

# The program's data.
if [ -d "$source/data" ]; then
  while IFS= read -r file; do
    [ -f "$share/moriso/$file" ] || fail "data/$file is not installed in share/moriso"
  done < <(cd "$source/data" && find . -type f -printf '%P\n')
fi

[ "$failures" -eq 0 ] || exit 1
echo "installed tree checked: $(find "$scratch/root" -type f | wc -l) files"
