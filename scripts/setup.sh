#!/usr/bin/env bash
# Installs the Debian packages one command needs, and no more:
#   scripts/setup.sh run       build and run the Linux program (`make run`)
#   scripts/setup.sh package   that, and what builds and checks the .deb (`make package`)
#   scripts/setup.sh windows   the mingw-w64 cross build and its MSI (`make windows`)
#   scripts/setup.sh test      everything the tests need (`make test`, the default)
# Only the Windows build changes apt's sources: no Debian package ships minizip
# built for mingw, so it adds deb-src entries and fetches Debian's minizip
# sources into .deps/minizip. Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

purpose=${1:-test}

# The program itself: compilers, its libraries, Qt for the window, and the
# translations of Qt's own buttons and dialogs.
run_packages=(
  build-essential cmake ninja-build pkg-config
  zlib1g-dev libminizip-dev libsqlite3-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libpsl-dev publicsuffix
)
# cpack's dependency lines come from dpkg-shlibdeps; lintian and appstreamcli
# check what is packed.
package_packages=(dpkg-dev lintian appstream desktop-file-utils)
windows_packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-tools libz-mingw-w64-dev googletest dpkg-dev wixl
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  zip unzip p7zip-full python3 sqlite3 time
  xvfb xauth wine64 wine
  clang libclang-rt-dev
  bash-completion zsh man-db chromium locales
)

case "$purpose" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  windows) packages=("${run_packages[@]}" "${windows_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${package_packages[@]}" "${windows_packages[@]}"
                  "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|package|windows|test]" >&2; exit 2 ;;
esac
needs_minizip_sources=false
if [ "$purpose" = windows ] || [ "$purpose" = test ]; then
  needs_minizip_sources=true
fi

# Debian's minizip source package carries security fixes that the copy in
# zlib's own sources lacks.
minizip_folder=.deps/minizip
apt_sources_list=/etc/apt/sources.list.d/tavrolunde-sources.sources

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
fetch_minizip=false
if $needs_minizip_sources && [ ! -f "$minizip_folder/zip.c" ]; then
  fetch_minizip=true
fi

# The console test of a German system reason needs a German locale.
needs_german_locale=false
if [ "$purpose" = test ] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  needs_german_locale=true
fi

if [ ${#missing[@]} -eq 0 ] && ! $fetch_minizip && ! $needs_german_locale; then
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

if $fetch_minizip; then
  add_source_entries
fi
"${sudo_cmd[@]}" apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing for '$purpose': ${missing[*]}"
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if $fetch_minizip; then
  echo "Fetching the minizip sources"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && apt-get source -qq minizip >/dev/null 2>&1)
  rm -rf "$minizip_folder"
  mkdir -p "$(dirname "$minizip_folder")"
  mv "$work"/minizip-*/ "$minizip_folder"
fi

if $needs_german_locale; then
  echo "Generating the locale de_DE.UTF-8"
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
