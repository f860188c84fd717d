# File decoding and writing and resampling; the sound server and the sound
# cues belong to the desktop.
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswresample)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
# The player's 1.5x and 2x keep the voice's pitch (Debian's libsoundtouch-dev).
pkg_check_modules(SOUNDTOUCH REQUIRED IMPORTED_TARGET soundtouch)
find_package(Qt6 REQUIRED COMPONENTS Multimedia)
target_link_libraries(velmora_domain PUBLIC PkgConfig::FFMPEG PkgConfig::SNDFILE PkgConfig::SOUNDTOUCH)
target_link_libraries(velmora_platform PUBLIC PkgConfig::PULSE Qt6::Multimedia)

# The sound cues, made by scripts/make-sound-cues.
qt_add_resources(velmora_platform "sound_cues"
  PREFIX "/sounds"
  BASE "${PROJECT_SOURCE_DIR}/resources/sounds"
  FILES
    "${PROJECT_SOURCE_DIR}/resources/sounds/start.wav"
    "${PROJECT_SOURCE_DIR}/resources/sounds/stop.wav"
    "${PROJECT_SOURCE_DIR}/resources/sounds/error.wav")
