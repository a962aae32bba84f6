#!/bin/sh
# Installs the build into a temporary prefix and checks that it holds the
# program, a desktop entry that desktops accept, and the icon it names.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }

program=$prefix/bin/zarvo
entry=$prefix/share/applications/zarvo.desktop
icon=$prefix/share/icons/hicolor/scalable/apps/zarvo.svg
[ -x "$program" ] || fail "no program at $program"
[ -f "$entry" ] || fail "no desktop entry at $entry"
[ -s "$icon" ] || fail "no icon at $icon"

# The program reads no command line: the entry passes no files and claims
# no file types, so no file manager offers to open files with it.
grep -qx 'Exec=zarvo' "$entry" || fail "Exec is not the bare program"
grep -qx 'Icon=zarvo' "$entry" || fail "Icon does not name the installed icon"
if grep -q '^MimeType=' "$entry"; then fail "the entry claims file types"; fi
/usr/bin/python3 -c 'import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); sys.exit(r.tag != "{http://www.w3.org/2000/svg}svg")' "$icon" \
  || fail "the icon is not an SVG picture"

# Without the validator the test is reported skipped (the return code is
# registered as a skip in CMakeLists.txt), not passed.
if ! command -v desktop-file-validate >/dev/null 2>&1; then
  echo "SKIP: desktop-file-validate is not installed (package desktop-file-utils): the entry was not validated"
  exit 77
fi
desktop-file-validate "$entry" || fail "desktop-file-validate refuses the entry"
echo "installed: $program, $entry, $icon"
