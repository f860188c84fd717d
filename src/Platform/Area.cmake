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

# A Wayland session's own ways: the compositor's globals, its virtual
# keyboard and its clipboard.
# The protocols' glue is generated from their files in Wayland/protocols;
# it is C, built apart from the program's own warnings.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
set(wayland_generated "${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols")
file(MAKE_DIRECTORY "${wayland_generated}")
set(wayland_headers "")
set(wayland_code "")
foreach(protocol virtual-keyboard-unstable-v1 wlr-data-control-unstable-v1)
  set(xml "${CMAKE_CURRENT_LIST_DIR}/Wayland/protocols/${protocol}.xml")
  set(header "${wayland_generated}/${protocol}-client-protocol.h")
  set(code "${wayland_generated}/${protocol}-protocol.c")
  add_custom_command(OUTPUT "${header}"
    COMMAND "${WAYLAND_SCANNER}" client-header "${xml}" "${header}" DEPENDS "${xml}" VERBATIM)
  add_custom_command(OUTPUT "${code}"
    COMMAND "${WAYLAND_SCANNER}" private-code "${xml}" "${code}" DEPENDS "${xml}" VERBATIM)
  list(APPEND wayland_headers "${header}")
  list(APPEND wayland_code "${code}")
endforeach()
add_library(velmora_wayland_protocols OBJECT ${wayland_code} ${wayland_headers})
set_target_properties(velmora_wayland_protocols PROPERTIES
  UNITY_BUILD OFF POSITION_INDEPENDENT_CODE ON)
target_link_libraries(velmora_wayland_protocols PUBLIC PkgConfig::WAYLAND_CLIENT)
target_include_directories(velmora_wayland_protocols PUBLIC "${wayland_generated}")
target_sources(velmora_platform PRIVATE $<TARGET_OBJECTS:velmora_wayland_protocols>)
target_link_libraries(velmora_platform PUBLIC PkgConfig::WAYLAND_CLIENT)
target_include_directories(velmora_platform PRIVATE "${wayland_generated}")
add_dependencies(velmora_platform velmora_wayland_protocols)

# The desktop portals of a Wayland session (shortcuts, typing, clipboard).
target_link_libraries(velmora_platform PUBLIC QCoro6::DBus)
