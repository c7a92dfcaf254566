#!/usr/bin/env bash
# The .deb as Debian's own checkers see it: packs BUILD_DIR's program with
# cpack, then lintian (no error or warning may remain), appstreamcli on the
# packed metainfo, the packed manual page through man with warnings on, and
# the files a user expects to find. Usage: scripts/package_checks.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
cmake --build "$build" --target tavrolunde >/dev/null
rm -f "$build"/tavrolunde_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || { cat "$build/cpack.log"; exit 1; }
deb=$(ls "$build"/tavrolunde_*.deb)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"

echo "lintian $(basename "$deb")"
lintian --fail-on error,warning "$deb"

for file in usr/bin/tavrolunde usr/share/man/man1/tavrolunde.1.gz \
    usr/share/doc/tavrolunde/changelog.gz usr/share/doc/tavrolunde/copyright \
    usr/share/bash-completion/completions/tavrolunde usr/share/zsh/vendor-completions/_tavrolunde \
    usr/share/metainfo/net.tavrolunde.Tavrolunde.metainfo.xml \
    usr/share/applications/tavrolunde.desktop usr/share/tavrolunde/english.lng; do
  [ -f "$work/root/$file" ] || { echo "missing from the package: /$file"; exit 1; }
done

appstreamcli validate --no-net "$work/root/usr/share/metainfo/net.tavrolunde.Tavrolunde.metainfo.xml"
desktop-file-validate "$work/root/usr/share/applications/tavrolunde.desktop"

# groff's warnings go to standard error; the page must render without any.
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l \
  "$work/root/usr/share/man/man1/tavrolunde.1.gz" 2>&1 >/dev/null)
if [ -n "$man_warnings" ]; then
  echo "the manual page renders with warnings:"
  echo "$man_warnings"
  exit 1
fi
echo "package checks: $(basename "$deb") is clean"
