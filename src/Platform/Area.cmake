pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
target_link_libraries(velmora_core PUBLIC PkgConfig::SYSTEMD)
