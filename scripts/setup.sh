#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need,
# for Linux and for the Windows build (mingw-w64, tested under wine64), and
# fetches the minizip sources that the Windows build compiles. Safe to run
# again: it installs and fetches only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  zlib1g-dev libminizip-dev libsqlite3-dev libpsl-dev publicsuffix
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zip unzip p7zip-full python3 sqlite3 time
  xvfb xauth chromium
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-tools libz-mingw-w64-dev googletest wine64 wine dpkg-dev
  desktop-file-utils qt6-translations-l10n
  clang libclang-rt-dev
)

# Debian's minizip source package carries security fixes that the copy in
# zlib's own sources lacks; no Debian package ships minizip built for mingw.
minizip_folder=.deps/minizip
apt_sources_list=/etc/apt/sources.list.d/tavrolunde-sources.sources

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ] && [ -f "$minizip_folder/zip.c" ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# Source entries beside each binary entry of the system's own lists (the
# deb822 form of Debian 12, and the one-line form of older set-ups).
add_source_entries() {
  [ -f "$apt_sources_list" ] || [ -f "${apt_sources_list%.sources}.list" ] && return 0
  local lists=()
  for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] && lists+=("$list")
  done
  if [ ${#lists[@]} -gt 0 ]; then
    sed 's/^Types: deb$/Types: deb-src/' "${lists[@]}" | "${sudo_cmd[@]}" tee "$apt_sources_list" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
      "${sudo_cmd[@]}" tee "${apt_sources_list%.sources}.list" >/dev/null
  fi
}

if [ ! -f "$minizip_folder/zip.c" ]; then
  add_source_entries
fi
if [ ${#missing[@]} -gt 0 ] || [ ! -f "$minizip_folder/zip.c" ]; then
  "${sudo_cmd[@]}" apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -f "$minizip_folder/zip.c" ]; then
  echo "Fetching the minizip sources"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && apt-get source -qq minizip >/dev/null 2>&1)
  rm -rf "$minizip_folder"
  mkdir -p "$(dirname "$minizip_folder")"
  mv "$work"/minizip-*/ "$minizip_folder"
fi
