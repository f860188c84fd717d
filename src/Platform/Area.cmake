pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
target_link_libraries(velmora_platform PUBLIC PkgConfig::SYSTEMD)

# The file manager is asked over the session bus to show a file.
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(velmora_platform PUBLIC Qt6::DBus)

# Echo cancellation of the meeting microphone.
pkg_check_modules(WEBRTC_AP REQUIRED IMPORTED_TARGET webrtc-audio-processing)
target_link_libraries(velmora_domain PUBLIC PkgConfig::WEBRTC_AP)

# The floating panels' input and outline shapes (XShape).
pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET xext)
target_link_libraries(velmora_platform PUBLIC PkgConfig::XEXT)

# Text fields of other applications, read over the accessibility bus.
pkg_check_modules(ATSPI REQUIRED IMPORTED_TARGET atspi-2 gobject-2.0 glib-2.0)
target_link_libraries(velmora_platform PUBLIC PkgConfig::ATSPI)

# The desktop's calendar store. Only its source file sees the GLib headers.
pkg_check_modules(LIBECAL REQUIRED IMPORTED_TARGET libecal-2.0)
foreach(dir IN LISTS LIBECAL_INCLUDE_DIRS)
  set_property(SOURCE "${CMAKE_CURRENT_LIST_DIR}/Calendar/EdsCalendarSource.cpp" APPEND PROPERTY
               COMPILE_OPTIONS "-isystem" "${dir}")
endforeach()
target_link_libraries(velmora_platform PUBLIC ${LIBECAL_LINK_LIBRARIES})

# The desktop portals of a Wayland session (shortcuts, typing, clipboard).
target_link_libraries(velmora_platform PUBLIC QCoro6::DBus)
