#!/usr/bin/env bash
# The Windows installer, run silently in a fresh wine prefix: it must install
# exactly the zip's folder under Program Files, make the working folder
# Selvarex in the users' shared Documents and a Start menu entry that starts
# the window there,
# and take it all away again when uninstalled. The installed command line
# then reads the simulated chip from that working folder.
#
#   tests/package/installer_check.sh INSTALLER ZIP SIMULATED_32BIT_DRAVOLIN_DLL
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 INSTALLER ZIP DRAVOLIN_DLL" >&2; exit 2; }
installer=$(realpath "$1")
zip=$(realpath "$2")
library=$(realpath "$3")
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)

work=$(mktemp -d "${TMPDIR:-/tmp}/selvarex-installer.XXXXXX")
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
step() { echo "installer test: $*"; }
fail() {
  echo "installer test FAILED: $*" >&2
  exit 1
}

step "installing $(basename "$installer") silently into a fresh prefix"
"$wine64" wineboot --init >/dev/null 2>&1 || fail "wine could not set up a fresh prefix"
"$wine64" "$installer" /S >/dev/null 2>&1 || fail "the installer ended with an error"
installed="$WINEPREFIX/drive_c/Program Files/Selvarex"
[ -f "$installed/selvarex.exe" ] || fail "nothing installed in Program Files\\Selvarex"

step "the installed folder is the zip's, with the uninstaller beside it"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
differences=$(diff -r -x Uninstall.exe "$installed" "$work"/unpacked/* || true)
[ -z "$differences" ] || fail "the installed folder differs from the zip: $differences"
[ -f "$installed/Uninstall.exe" ] || fail "no Uninstall.exe"

step "Public Documents\\Selvarex, and the Start menu entry that starts the window there"
# Installed for every user of the machine: their shared Documents folder.
bench="$WINEPREFIX/drive_c/users/Public/Documents/Selvarex"
[ -d "$bench" ] || fail "the installer made no C:\\users\\Public\\Documents\\Selvarex"
shortcut=$(find "$WINEPREFIX/drive_c" -name Selvarex.lnk | head -n 1)
[ -n "$shortcut" ] || fail "no Start menu entry Selvarex.lnk"
# A shortcut keeps its target and its working folder as UTF-16 text.
texts=$(strings -a -e l "$shortcut"; strings -a "$shortcut")
grep -qi 'Program Files\\Selvarex\\selvarex\.exe' <<<"$texts" || fail "the entry does not start selvarex.exe: $texts"
grep -qi 'Public\\Documents\\Selvarex$' <<<"$texts" || fail "the entry does not start in Public\\Documents\\Selvarex: $texts"

step "the installed selvarex-cli.exe in the working folder"
cp "$library" "$bench/Dravolin.dll"
info=$(cd "$bench" && "$wine64" "$installed/selvarex-cli.exe" info </dev/null 2>&1 | tr -d '\r') ||
  fail "selvarex-cli.exe info failed: $info"
grep -q 'VK9N1G08 1 Gbit NAND' <<<"$info" || fail "selvarex-cli.exe info does not name the chip: $info"

step "uninstalling silently"
"$wine64" "$installed/Uninstall.exe" /S >/dev/null 2>&1 || fail "the uninstaller ended with an error"
# The uninstaller goes on from a copy of itself in the temporary folder and
# takes the Start menu entry away only after the files: wait until every
# program of the prefix has ended.
timeout 300 wineserver -w || fail "the uninstaller had not ended after 300 s"
[ -e "$installed/selvarex.exe" ] && fail "selvarex.exe is still installed after uninstalling"
[ -z "$(find "$WINEPREFIX/drive_c" -name Selvarex.lnk)" ] || fail "the Start menu entry is left"
# What the operator put into the working folder is theirs.
[ -f "$bench/Dravolin.dll" ] || fail "uninstalling took the operator's Dravolin.dll"
step "passed"
