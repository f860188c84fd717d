# Shared by scripts/install and scripts/uninstall (sourced, not run).

install_prefix() {
  if [ "$1" = system ]; then
    echo /usr/local
  else
    echo "$HOME/.local"
  fi
}

# A system install writes as root; a user install as the user.
install_runner() {
  if [ "$1" = system ] && [ "$(id -u)" -ne 0 ]; then
    echo sudo
  fi
}

# Keeps the menu's and the icon theme's caches in step with what lies in the
# prefix; a cache is only refreshed, never created, for the icons.
refresh_desktop_caches() {
  local prefix=$1 runner=$2
  if command -v update-desktop-database >/dev/null && [ -d "$prefix/share/applications" ]; then
    $runner update-desktop-database -q "$prefix/share/applications" || true
  fi
  local hicolor="$prefix/share/icons/hicolor"
  if command -v gtk-update-icon-cache >/dev/null && [ -f "$hicolor/icon-theme.cache" ]; then
    $runner gtk-update-icon-cache -q -f -t "$hicolor" || true
  fi
}
