#!/usr/bin/env bash
# The Windows package as an operator meets it: the zip unpacked into an empty
# folder, a fresh wine prefix with nothing else installed, the simulated
# 32-bit Dravolin.dll in a working folder, selvarex.exe started there under
# Xvfb with Qt's own windows platform plugin, and worked with real key
# presses and clicks: load the library, connect, choose Flash 0, read three
# blocks (one of them bad) through the Flash Read dialog with typed numbers
# and a typed file name, close. Then selvarex-cli.exe from the same folder.
#
#   tests/package/operator_session.sh ZIP SIMULATED_32BIT_DRAVOLIN_DLL
#
# Needs Xvfb, xdotool and wine (64-bit with 32-bit support).
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 ZIP DRAVOLIN_DLL" >&2; exit 2; }
zip=$(realpath "$1")
library=$(realpath "$2")
for tool in Xvfb xdotool wineserver x86_64-w64-mingw32-objdump; do
  command -v "$tool" >/dev/null 2>&1 || { echo "package test: $tool is missing" >&2; exit 1; }
done
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)

work=$(mktemp -d "${TMPDIR:-/tmp}/selvarex-package.XXXXXX")
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml="
# Nothing of the test suites' set-up: Qt finds its plugin beside the program.
unset QT_QPA_PLATFORM QT_PLUGIN_PATH QT_QPA_FONTDIR WINEPATH

xvfb=
program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
step() { echo "package test: $*"; }
fail() {
  echo "package test FAILED: $*" >&2
  echo "windows on the screen:" >&2
  xdotool search --onlyvisible --name '.' 2>/dev/null | while read -r w; do
    echo "  $(xdotool getwindowname "$w" 2>/dev/null)" >&2
  done
  exit 1
}
# Waits up to 60 s for a shown window whose title is exactly $1; prints its id.
window_titled() {
  local id
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
gone() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
# A shown window of the program that is none of the given ones (the system's
# file dialog has no title of its own): prints its id.
another_window() {
  local id other known
  for id in $(xdotool search --onlyvisible --class selvarex 2>/dev/null); do
    known=false
    for other in "$@"; do [ "$id" = "$other" ] && known=true; done
    "$known" || { echo "$id"; return 0; }
  done
  return 1
}
# The host started from this test's folder (another run may have its own).
host_running() { pgrep -f "${work##*/}.*selvarex-libhost\.exe" >/dev/null; }
# Clicks the point (x, y) of a window's client area.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || true; }
# Does ACTION until CONDITION holds, giving the program 2 s each time. A key
# or click that comes before the program is ready for it does nothing (an
# idle pass that comes late on a busy machine; wine hides a closed dialog
# only at the next input it sees), and one that comes after it has acted
# does nothing more: the command it aims at is disabled or gone by then.
retry() {
  local what=$1 condition=$2 action=$3
  for _ in $(seq 15); do
    "$action"
    for _ in $(seq 20); do "$condition" && return 0; sleep 0.1; done
  done
  fail "$what"
}
keys() { xdotool key --delay 40 "$@"; }
typed() { xdotool type --delay 40 "$1"; }

step "unpacking $(basename "$zip") into an empty folder"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
folder=$(echo "$work"/unpacked/*)
for file in selvarex.exe selvarex-libhost.exe selvarex-cli.exe README.txt Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
  platforms/qwindows.dll styles/qwindowsvistastyle.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll \
  licenses/LGPL-3.0-only.txt licenses/GPL-3.0-only.txt licenses/Qt.txt; do
  [ -f "$folder/$file" ] || fail "the package lacks $file"
done
# Nothing of the build machine: no test or debug DLLs, no path of the build.
extra=$(cd "$folder" && find . -iname '*d.dll' -o -iname 'Qt6Test*' -o -iname '*.pdb' -o -iname '*.a')
[ -z "$extra" ] || fail "the package holds files for developers: $extra"
project=$(cd "$(dirname "$0")/../.." && pwd)
for path in "$project" "$HOME/" /var/cache/selvarex; do
  leaked=$(grep -rlF "$path" "$folder" || true)
  [ -z "$leaked" ] || fail "the build machine's path $path is written in: $leaked"
done
format() { x86_64-w64-mingw32-objdump -f "$folder/$1" | sed -n 's/.*file format //p'; }
[ "$(format selvarex.exe)" = pei-x86-64 ] || fail "selvarex.exe is not a 64-bit program"
[ "$(format selvarex-libhost.exe)" = pei-i386 ] || fail "selvarex-libhost.exe is not a 32-bit program"
[ "$(format selvarex-cli.exe)" = pei-i386 ] || fail "selvarex-cli.exe is not a 32-bit program"

step "starting Xvfb and a fresh wine prefix"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
exec 3>&-
export DISPLAY=:$(cat "$work/display")
"$wine64" wineboot --init >/dev/null 2>&1 || fail "wine could not set up a fresh prefix"

bench=$work/bench
mkdir "$bench"
cp "$library" "$bench/Dravolin.dll"
# The image goes to another folder: the log must still go to the working
# folder, whatever the file dialog does with the current directory.
images=$work/images
mkdir "$images"
image=$images/window.bin
image_win=$("$wine64" winepath -w "$image" 2>/dev/null | tr -d '\r')

step "starting selvarex.exe in the working folder"
(cd "$bench" && exec "$wine64" "$folder/selvarex.exe" >"$work/selvarex.out" 2>&1) &
program=$!
main=$(window_titled 'Selvarex v1\.37') || fail "no window titled \"Selvarex v1.37\""
host_running && fail "a library host runs before the library is loaded"

step "Alt+L: Load DLL"
loaded() { host_running; }
unloaded() { ! host_running; }
load() { focus "$main"; keys alt+l; }
retry "no selvarex-libhost.exe runs after Load DLL" loaded load
gone Selvarex || fail "Load DLL showed an error box"

step "Alt+C: Connect; click Flash 0, then Read"
# Client positions of the designed layout: "Flash 0" in the "Selected flash"
# group, "Read" in "Flash Operations".
read_dialog=
read_dialog_shown() { read_dialog=$(xdotool search --onlyvisible --name '^Flash Read$' 2>/dev/null | head -n 1); }
connect_and_read() { focus "$main"; keys alt+c; sleep 0.3; click "$main" 62 342; sleep 0.3; click "$main" 613 261; }
retry "Read opened no Flash Read dialog" read_dialog_shown connect_and_read

step "Flash Read: typed address and size, a typed file name"
focus "$read_dialog"
# Blocks 36 to 38 of Flash 0; block 37 is bad in the simulated chip.
keys ctrl+a; typed 4866048
keys Tab ctrl+a; typed 405504
files=
file_dialog_shown() { files=$(another_window "$main" "$read_dialog"); }
select_file() { click "$read_dialog" 76 85; }
retry "Select File opened no file dialog" file_dialog_shown select_file
focus "$files"
sleep 0.5
typed "$image_win"
keys Return
# Wine takes the closed dialog off the screen at the next input it sees.
file_dialog_closed() { ! xdotool getwindowname "$files" >/dev/null 2>&1; }
nudge() { xdotool mousemove_relative -- 1 1; }
retry "the file dialog did not take the typed name" file_dialog_closed nudge
done_box=
box_shown() { done_box=$(xdotool search --onlyvisible --name '^Selvarex$' 2>/dev/null | head -n 1); }
ok() { click "$read_dialog" 221 125; }
retry "Ok started no read, or it ended without its message box" box_shown ok
box_closed() { gone Selvarex; }
answer_box() { focus "$done_box"; keys Return; }
retry "the message box did not close" box_closed answer_box

step "Alt+U, Alt+L: the library unloaded and loaded again from the working folder"
unload() { focus "$main"; keys alt+u; }
retry "the host still runs after Unload DLL" unloaded unload
retry "no host runs after the second Load DLL" loaded load
gone Selvarex || fail "the second Load DLL showed an error box (the working folder changed?)"

step "closing the window"
ended() { ! kill -0 "$program" 2>/dev/null; }
close_window() { focus "$main"; keys alt+F4; }
retry "the program still runs after Alt+F4" ended close_window
status=0
wait "$program" || status=$?
program=
[ "$status" -eq 0 ] || fail "selvarex.exe ended with exit code $status"
# Wine ends a Windows process's Linux side a moment after the process ended.
for _ in $(seq 100); do host_running || break; sleep 0.1; done
host_running && fail "a selvarex-libhost.exe is left behind 10 s after the window closed"

step "checking the image and the log"
[ -f "$image" ] || fail "no image $image"
[ "$(stat -c %s "$image")" -eq 405504 ] || fail "the image holds $(stat -c %s "$image") bytes"
[ -f "$bench/DravolinLog.txt" ] || fail "no DravolinLog.txt in the working folder"
# The simulated chip's factory bytes: splitmix64's finaliser over (chip, the
# address's 8-byte word), laid out least significant byte first.
factory_word() {
  local x=$((0x5EEDC0DE00000000 + $2 * 0x9E3779B97F4A7C15))
  x=$(( (x ^ ((x >> 30) & 0x3FFFFFFFF)) * 0xBF58476D1CE4E5B9 ))
  x=$(( (x ^ ((x >> 27) & 0x1FFFFFFFFF)) * 0x94D049BB133111EB ))
  x=$(( x ^ ((x >> 31) & 0x1FFFFFFFF) ))
  printf '%016x' "$x" | sed -E 's/(..)(..)(..)(..)(..)(..)(..)(..)/\8\7\6\5\4\3\2\1/'
}
bytes_at() { od -An -tx1 -v -j "$2" -N "$3" "$1" | tr -d ' \n'; }
for block in 0 1 2; do
  offset=$((block * 135168))
  address=$((4866048 + offset))
  expected=$(factory_word 0 $((address / 8)))
  [ "$(bytes_at "$image" "$offset" 8)" = "$expected" ] ||
    fail "block $((36 + block)) does not start with the chip's bytes"
done
[ "$(bytes_at "$image" 2048 1)" = ff ] || fail "good block 36 lacks its 0xFF marker"
[ "$(bytes_at "$image" $((135168 + 2048)) 1)" = 00 ] || fail "bad block 37 lacks its 0x00 marker"
# The log, time stamps aside.
log=$(sed -E 's#[0-9]{2}/[0-9]{2}/[0-9]{2} \([0-9]{2}:[0-9]{2}:[0-9]{2}\)#DATE (TIME)#' "$bench/DravolinLog.txt")
rule=------------------------------------------------------------------------
expected_log=$(printf '%s\r\n' "" "$rule" "START DUMP READING PROCESS: DATE (TIME)" "$rule" "" \
  "> Read cycle #38/3, NAND Bad Block #1 found at Address: 5001216 (dec)" "" \
  "> Flash0 NAND dump saved on file: $image_win" "" "$rule" "END DUMP READING PROCESS: DATE (TIME)" "$rule")
[ "$log" = "$expected_log" ] || fail "the log section differs: $(printf '%q' "$log")"

step "selvarex-cli.exe info and a short read from the unpacked folder"
cli() { (cd "$bench" && "$wine64" "$folder/selvarex-cli.exe" "$@" </dev/null 2>&1 | tr -d '\r'); }
info=$(cli info) || fail "selvarex-cli.exe info failed: $info"
grep -q 'VK9N1G08 1 Gbit NAND' <<<"$info" || fail "selvarex-cli.exe info does not name the chip: $info"
out=$(cli read cli.bin --start 4866048 --size 405504 --quiet) || fail "selvarex-cli.exe read failed: $out"
cmp -s "$bench/cli.bin" "$image" || fail "the command line read other bytes than the window"
host_running && fail "the 32-bit command line started a library host"
step "passed"
