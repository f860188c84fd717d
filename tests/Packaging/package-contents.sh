#!/usr/bin/env bash
# The Debian package CPack makes from the build tree: the application's files
# under /usr and nothing else, and the run-time packages it cannot detect.
set -euo pipefail
source_dir=$1 build_dir=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }

(cd "$build_dir" && cpack -G DEB -B "$out" >/dev/null)
deb=$(find "$out" -maxdepth 1 -name 'velmora_*.deb' | head -n 1)
check "package built" '[ -n "$deb" ]'
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for f in /usr/bin/velmora /usr/share/applications/com.velmora.app.desktop \
         /usr/share/icons/hicolor/scalable/apps/com.velmora.app.svg \
         /usr/share/metainfo/com.velmora.app.metainfo.xml /usr/share/velmora/DuskWallpaper.png; do
  check "package holds $f" 'grep -qx "$f" <<< "$contents"'
done
check "nothing outside /usr" '! grep -v "^/usr" <<< "$contents" | grep -q .'
check "no test or tool in it" '! grep -E "_tests$|velmora-gallery|velmora-dusk-assets|bench" <<< "$contents" | grep -q .'
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libpulse0 libsoundtouch1 fonts-inter adwaita-icon-theme gstreamer1.0-plugins-good at-spi2-core \
         qt6-translations-l10n; do
  check "depends on $p" 'grep -q "$p" <<< "$depends"'
done
[ $failures = 0 ]
