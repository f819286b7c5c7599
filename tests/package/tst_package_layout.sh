#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks what a desktop finds there: the program,
# its manual, the desktop entry and the metainfo (through their validators), the icon files and
# the licence.
set -euo pipefail

build=${1:?build folder}
src=${2:?source folder}
id=org.quirza.Quirza
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix/usr" >/dev/null
share=$prefix/usr/share

for f in bin/Quirza share/quirza/Quirza.html "share/applications/$id.desktop" \
  "share/metainfo/$id.metainfo.xml" "share/icons/hicolor/scalable/apps/$id.svg" \
  share/doc/quirza/copyright share/doc/quirza/LICENSE; do
  [ -f "$prefix/usr/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/usr/bin/Quirza" ] || fail "bin/Quirza is not executable"

desktop=$share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $id.desktop"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli rejects $id.metainfo.xml"

entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec)" = 'Quirza %f' ] || fail "Exec is '$(entry Exec)'"
case ";$(entry MimeType)" in *";application/x-quirza-lab;"*) ;; *) fail "MimeType is '$(entry MimeType)'" ;; esac
[ "$(entry Icon)" = "$id" ] || fail "Icon is '$(entry Icon)'"
[ "$(entry StartupWMClass)" = Quirza ] || fail "StartupWMClass is '$(entry StartupWMClass)'"
[ -n "$(entry 'Name\[zh_CN\]')" ] && [ -n "$(entry 'Comment\[zh_CN\]')" ] ||
  fail "no Chinese name or comment"
for category in Education Science; do
  case ";$(entry Categories)" in *";$category;"*) ;; *) fail "Categories lack $category" ;; esac
done
[ -n "$(entry Keywords)" ] || fail "no Keywords"

meta=$share/metainfo/$id.metainfo.xml
grep -q "<id>$id</id>" "$meta" || fail "metainfo id"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$meta" || fail "metainfo licence"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" || fail "metainfo launchable"

# Each PNG is square at the size of its folder (width and height from the IHDR chunk).
for size in 16 24 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done
grep -q '<svg' "$share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is not SVG"

# The sheet's MIME type: a package file that update-mime-database takes without a complaint, and
# a database made from it (beside the system's own types) that names a .qzlab by it.
mimefile=$share/mime/packages/$id.xml
[ -f "$mimefile" ] || fail "no MIME package file installed"
xmllint --noout "$mimefile" || fail "the MIME package file is no well-formed XML"
mimetree=$prefix/mimetree
mkdir -p "$mimetree/mime/packages"
cp "$mimefile" /usr/share/mime/packages/freedesktop.org.xml "$mimetree/mime/packages/"
complaints=$(XDG_DATA_DIRS=$mimetree update-mime-database "$mimetree/mime" 2>&1) || fail "update-mime-database: $complaints"
[ -z "$complaints" ] || fail "update-mime-database complains: $complaints"
grep -qx 'application/x-quirza-lab:\*\.qzlab' "$mimetree/mime/globs" || fail "no glob *.qzlab"
grep -q '<comment xml:lang="zh_CN">' "$mimetree/mime/application/x-quirza-lab.xml" ||
  fail "the MIME type has no Chinese comment"
printf '{"version": 2}' >"$prefix/sheet.qzlab"
if command -v gio >/dev/null; then
  type=$(XDG_DATA_DIRS=$mimetree XDG_DATA_HOME=$prefix/none gio info -a standard::content-type \
    "$prefix/sheet.qzlab" | sed -n 's/^ *standard::content-type: //p')
  [ "$type" = application/x-quirza-lab ] || fail "the desktop takes a .qzlab for '$type'"
fi

cmp -s "$src/LICENSE" "$share/doc/quirza/LICENSE" || fail "installed LICENSE differs"
grep -q 'GNU GENERAL PUBLIC LICENSE' "$src/LICENSE" && grep -q 'Version 3, 29 June 2007' "$src/LICENSE" ||
  fail "LICENSE is not the GPL 3 text"
grep -q '^License: GPL-3.0-or-later' "$share/doc/quirza/copyright" || fail "copyright licence"

echo "layout: $(cd "$prefix/usr" && find . -type f | wc -l) files installed and valid"
