pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
target_link_libraries(velmora_platform PUBLIC PkgConfig::SYSTEMD)

# The file manager is asked over the session bus to show a file.
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(velmora_platform PUBLIC Qt6::DBus)

# Echo cancellation of the meeting microphone.
pkg_check_modules(WEBRTC_AP REQUIRED IMPORTED_TARGET webrtc-audio-processing)
target_link_libraries(velmora_domain PUBLIC PkgConfig::WEBRTC_AP)
