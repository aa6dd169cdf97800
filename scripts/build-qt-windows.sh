#!/usr/bin/env bash
# Builds Qt for 64-bit Windows (MinGW-w64) from Debian's own qt6-base source
# package, of the same version as the installed host tools (qt6-base-dev),
# and prints the folder it is installed in: the CMAKE_PREFIX_PATH of the
# Windows build of the window.
#
# Only what the window and its tests need: Core, Gui, Widgets and Test, the
# windows and offscreen platform plugins, the styles. Built once: a complete
# installation is reused; a build goes to a folder beside it and is renamed
# only when it is complete, so an interrupted build is never used.
#
#   SELVAREX_QT_WINDOWS_CACHE  the folder that holds the installations
#                              (default /var/cache/selvarex as root, else
#                              ${XDG_CACHE_HOME:-~/.cache}/selvarex)
#   --print-prefix             print the folder the installation goes to, and
#                              whether it is complete; build nothing
#
# Progress goes to standard error, the build's own output to a log beside the
# build; standard output gets the installation's folder only.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)

print_only=false
for arg in "$@"; do
  case "$arg" in
    --print-prefix) print_only=true ;;
    *) echo "usage: $0 [--print-prefix]" >&2; exit 2 ;;
  esac
done

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
say() { echo "build-qt-windows: $*" >&2; }

target=x86_64-w64-mingw32
# What is left out, and why each option is there. Changing this list names a
# new installation, so an old one is never taken for it.
qt_options=(
  -DBUILD_SHARED_LIBS=ON
  -DCMAKE_BUILD_TYPE=Release
  # Release as Qt builds it: -O2 (Qt raises Core and Gui to -O3 itself).
  "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG"
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  # Modules the window does not use.
  -DFEATURE_sql=OFF
  -DFEATURE_network=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_opengl=OFF
  # With OpenGL off, 6.4.2's windows plugin does not compile with dynamic GL
  # on (QOpenGLStaticContext is not declared).
  -DFEATURE_dynamicgl=OFF
  # Debian's source leaves out src/3rdparty/wintab, which tablet events need.
  -DFEATURE_tabletevent=OFF
  # Image formats no one loads. (direct2d stays, and with it a platform
  # plugin nothing loads: without it 6.4.2 leaves the DirectWrite font
  # database out of Gui, which the windows plugin links.)
  -DFEATURE_jpeg=OFF
  -DFEATURE_gif=OFF
  -DFEATURE_testlib=ON
)
# No patches to Qt's source beyond Debian's own; a patch added here must be
# named with its reason, and is part of the installation's name.
qt_patches=()

host_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev 2>/dev/null || true)
if [ -z "$host_version" ]; then
  say "qt6-base-dev is not installed: scripts/install-deps.sh --windows installs it."
  exit 1
fi
upstream=${host_version%%+*}
upstream=${upstream%%-*}
# How the build is done beyond its options (the file names it writes into
# the DLLs below); a change here names a new installation too.
recipe=2
options_hash=$( { printf '%s\n' "$recipe" "$host_version" "$target" "${qt_options[@]}";
                  for p in "${qt_patches[@]}"; do cat "$project/$p"; done; } | sha256sum | cut -c1-10)
cache=${SELVAREX_QT_WINDOWS_CACHE:-}
if [ -z "$cache" ]; then
  if [ "$(id -u)" -eq 0 ]; then cache=/var/cache/selvarex; else cache=${XDG_CACHE_HOME:-$HOME/.cache}/selvarex; fi
fi
name=qt-${upstream}-${target}-${options_hash}
prefix=$cache/$name
stamp=$prefix/selvarex-qt-build.txt

if "$print_only"; then
  echo "$prefix"
  if [ -f "$stamp" ]; then say "complete"; else say "not built"; fi
  exit 0
fi
if [ -f "$stamp" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
# One build at a time per cache: a second run waits and then finds it done.
exec 9>"$cache/$name.lock"
if ! flock -n 9; then
  say "another build of $name is under way; waiting for it"
  flock 9
fi
if [ -f "$stamp" ]; then
  echo "$prefix"
  exit 0
fi

for tool in "$target-gcc-posix" "$target-g++-posix" cmake ninja perl dpkg-source; do
  command -v "$tool" >/dev/null 2>&1 || {
    say "$tool is missing: scripts/install-deps.sh --windows installs what this build needs."
    exit 1
  }
done

work=$cache/$name.work
partial=$cache/$name.partial

# Debian 12 images come without deb-src entries: add one for the release the
# machine runs, from its own mirror.
add_deb_src() {
  local codename list=/etc/apt/sources.list.d/selvarex-deb-src.sources mirror
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  if [ ! -f "$list" ]; then
    say "adding a deb-src entry for $codename ($list)"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee "$list" >/dev/null
    else
      mirror=$(awk '$1 == "deb" && $2 !~ /security/ {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
      as_root tee "$list" >/dev/null <<EOF
Types: deb-src
URIs: ${mirror:-http://deb.debian.org/debian}
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    fi
  fi
  for attempt in 1 2 3; do
    as_root apt-get update -qq && return 0
    [ "$attempt" -lt 3 ] && sleep 30
  done
}
# The source package of the host tools' version, through apt, unpacked with
# Debian's patches and ours.
fetch_source() {
  local get=(apt-get source --download-only -qq "qt6-base=$host_version")
  if ! (cd "$work/source" && "${get[@]}" >&2 2>/dev/null); then
    add_deb_src
    (cd "$work/source" && "${get[@]}" >&2)
  fi
  local dsc
  dsc=$(ls "$work"/source/qt6-base_*.dsc)
  say "unpacking $(basename "$dsc") with Debian's patches"
  (cd "$work/source" && dpkg-source --no-check -x "$dsc" tree >/dev/null)
  for p in "${qt_patches[@]}"; do
    say "applying $p"
    patch -d "$work/source/tree" -p1 <"$project/$p" >&2
  done
  touch "$work/source/unpacked"
}

rm -rf "$partial"
started=$(date +%s)
# A build that was interrupted or failed goes on where it stopped; its source
# counts only once it is wholly unpacked.
if [ -f "$work/source/unpacked" ]; then
  say "continuing the build in $work"
else
  rm -rf "$work"
  mkdir -p "$work/source"
  fetch_source
fi

log=$work/build.log
# Qt writes some of its source files' names into the DLLs: relative ones, not
# this machine's folders.
file_names="-ffile-prefix-map=$work/source/tree=qtbase-$upstream -ffile-prefix-map=$work/build=qtbase-build"
say "configuring (log: $log)"
if ! cmake -S "$work/source/tree" -B "$work/build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$project/cmake/toolchain-mingw-x86_64.cmake" \
      -DCMAKE_CROSSCOMPILING_EMULATOR= \
      -DCMAKE_INSTALL_PREFIX="$partial" \
      -DQT_HOST_PATH=/usr \
      "-DCMAKE_C_FLAGS=$file_names" "-DCMAKE_CXX_FLAGS=$file_names" \
      -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)/cmake" \
      "${qt_options[@]}" >"$log" 2>&1; then
  tail -40 "$log" >&2
  say "configure failed; the whole log is $log"
  exit 1
fi
say "building ($(grep -c . <<<"$(ninja -C "$work/build" -n 2>/dev/null)") steps)"
if ! nice ninja -C "$work/build" -j"$(nproc)" >>"$log" 2>&1 ||
   ! ninja -C "$work/build" install >>"$log" 2>&1; then
  grep -B2 -A20 -m3 'FAILED\|error:' "$log" >&2 || tail -40 "$log" >&2
  say "build failed; the whole log is $log"
  exit 1
fi

# What this installation is, for the licence notes shipped with the program.
{
  echo "Qt $upstream for $target, built from Debian's source package qt6-base $host_version"
  echo "(apt-get source qt6-base=$host_version; Debian's patches applied)."
  echo "Patches of our own: ${qt_patches[*]:-none}"
  echo "CMake options:"
  printf '  %s\n' "${qt_options[@]}"
  echo "Built in $(( $(date +%s) - started )) s on $(nproc) cores."
} >"$partial/selvarex-qt-build.txt"
# The licence texts that go with the DLLs: the LGPL-3 and the GPL-3 it builds
# on, and Debian's account of every file's copyright.
mkdir -p "$partial/licenses"
cp "$work/source/tree/LICENSES/LGPL-3.0-only.txt" "$work/source/tree/LICENSES/GPL-3.0-only.txt" \
   "$partial/licenses/"
cp "$work/source/tree/debian/copyright" "$partial/licenses/debian-copyright.txt"
rm -rf "$prefix"
mv "$partial" "$prefix"
rm -rf "$work"
say "installed in $prefix in $(( $(date +%s) - started )) s"
echo "$prefix"
