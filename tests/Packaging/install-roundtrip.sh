#!/usr/bin/env bash
# A user install into a fresh HOME and its uninstall: every file the manifest
# lists exists, the link scheme is registered, and afterwards all of it is
# gone while the user's data and settings are byte-identical.
set -euo pipefail
source_dir=$1 build_dir=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_DATA_DIRS
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }

# What the user already has: data, settings and an unrelated application.
mkdir -p "$home/.local/share/Velmora/Recordings" "$home/.config/Velmora" \
         "$home/.local/share/applications" "$home/.local/bin"
echo "take" > "$home/.local/share/Velmora/Recordings/a.wav"
echo '{"sounds": true}' > "$home/.config/Velmora/com.velmora.app.json"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other\n' \
  > "$home/.local/share/applications/other.desktop"
before=$(cd "$home" && find . -type f ! -name mimeinfo.cache -exec sha256sum {} + | sort)

"$source_dir/scripts/install" --user --build-dir "$build_dir"
prefix=$home/.local
manifest=$prefix/share/velmora/install-manifest.txt
check "manifest written" '[ -f "$manifest" ]'
missing=0
while read -r f; do [ -e "$f" ] || { echo "missing: $f"; missing=1; }; done \
  < <(sed -n 's/^file //p' "$manifest")
check "every listed file exists" '[ $missing = 0 ]'
for f in bin/velmora share/applications/com.velmora.app.desktop \
         share/icons/hicolor/scalable/apps/com.velmora.app.svg \
         share/icons/hicolor/symbolic/apps/com.velmora.app-symbolic.svg \
         share/metainfo/com.velmora.app.metainfo.xml share/velmora/DuskWallpaper.png; do
  check "installed $f" 'grep -qx "file $prefix/$f" "$manifest"'
done
check "installed binary runs" '"$prefix/bin/velmora" --version | grep -q "^Velmora "'
if command -v desktop-file-validate >/dev/null; then
  check "desktop entry valid" 'desktop-file-validate "$prefix/share/applications/com.velmora.app.desktop"'
fi
if command -v appstreamcli >/dev/null; then
  check "metainfo valid" 'appstreamcli validate --no-net "$prefix/share/metainfo/com.velmora.app.metainfo.xml" >/dev/null'
fi
if command -v xdg-mime >/dev/null; then
  check "velmora:// links open Velmora" \
    '[ "$(xdg-mime query default x-scheme-handler/velmora)" = com.velmora.app.desktop ]'
fi
if command -v update-desktop-database >/dev/null; then
  check "menu cache names the link scheme" \
    'grep -q "x-scheme-handler/velmora=com.velmora.app.desktop" "$prefix/share/applications/mimeinfo.cache"'
fi

"$source_dir/scripts/install" --user --build-dir "$build_dir" >/dev/null
check "installing again keeps one manifest entry per file" \
  '[ "$(sed -n "s/^file //p" "$manifest" | sort | uniq -d)" = "" ]'

"$source_dir/scripts/uninstall" --user
left=0
while read -r f || [ -n "$f" ]; do [ -e "$f" ] && { echo "left behind: $f"; left=1; }; done \
  < "$build_dir/install_manifest.txt"
check "every installed file removed" '[ $left = 0 ] && [ ! -e "$manifest" ] && [ ! -e "$prefix/share/velmora" ]'
check "no folder of ours left" '[ ! -e "$prefix/share/icons" ] && [ ! -e "$prefix/share/metainfo" ]'
after=$(cd "$home" && find . -type f ! -name mimeinfo.cache ! -name mimeapps.list -exec sha256sum {} + | sort)
check "data, settings and other applications untouched" '[ "$before" = "$after" ]'
check "link registration removed" \
  '! grep -qs "x-scheme-handler/velmora=com.velmora.app" "$home/.config/mimeapps.list"'
check "menu cache no longer names Velmora" \
  '! grep -qs "com.velmora.app" "$prefix/share/applications/mimeinfo.cache"'

[ $failures = 0 ]
