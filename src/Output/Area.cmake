# X11 key synthesis, keyboard layout and the hotkey tap (Platform/Input).
pkg_check_modules(X11INPUT REQUIRED IMPORTED_TARGET
  x11 xi xtst xcb xkbcommon xkbcommon-x11)
target_link_libraries(velmora_platform PUBLIC PkgConfig::X11INPUT)
