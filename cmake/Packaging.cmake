# What an installed Velmora has beside its binary: the desktop entry that
# claims the velmora:// links and the audio files the file queue reads, the
# icons, the AppStream description, and a Debian package made by CPack.
# Sounds and translations are compiled into the binary; the dusk backdrop's
# assets go to share/velmora (tools/dusk-assets).

include(GNUInstallDirs)

set(velmora_resources "${PROJECT_SOURCE_DIR}/resources")

install(FILES "${velmora_resources}/com.velmora.app.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${velmora_resources}/icons/com.velmora.app.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${velmora_resources}/icons/com.velmora.app-symbolic.svg"
              "${velmora_resources}/icons/com.velmora.app-recording-symbolic.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps")

configure_file("${velmora_resources}/com.velmora.app.metainfo.xml"
               "${CMAKE_BINARY_DIR}/com.velmora.app.metainfo.xml" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/com.velmora.app.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# The manual page and the package's documentation, compressed as Debian wants.
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(doc IN ITEMS velmora.1 changelog)
  configure_file("${velmora_resources}/packaging/${doc}" "${CMAKE_BINARY_DIR}/packaging/${doc}" @ONLY)
  execute_process(COMMAND "${GZIP_PROGRAM}" -9nf "${CMAKE_BINARY_DIR}/packaging/${doc}")
endforeach()
install(FILES "${CMAKE_BINARY_DIR}/packaging/velmora.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${CMAKE_BINARY_DIR}/packaging/changelog.gz" "${velmora_resources}/packaging/copyright"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/velmora")

# Only the application goes into the package; tests, benchmarks and the
# developer tools install nothing.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "velmora")
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_CONTACT "Velmora <support@velmora.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Dictation, meeting notes and voice notes")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://velmora.app")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "/usr")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so the shared-library scan cannot see them: faces and
# symbols of the design kit, the media backend Qt Multimedia plays cues
# through, the accessibility bus, the spell checker's dictionaries and Qt's
# own translations (its dialogs in the interface language). The speech
# engine's oneDNN and the player's time stretcher are linked, and named too,
# so that the package says them even where the scan is off.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libdnnl2, libsoundtouch1, fonts-inter, fonts-manrope, adwaita-icon-theme, libqt6svg6, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, at-spi2-core, hunspell-pl, hunspell-en-us, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, gnome-keyring | kwalletmanager")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Velmora turns speech into text: dictation into any application with a
 global key, recorded and transcribed meetings, and voice notes. Speech is
 recognised on the device or in the cloud; everything is stored locally.")
include(CPack)
