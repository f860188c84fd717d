# The spell checker behind the real-word test (hunspell and its dictionaries).
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
target_link_libraries(velmora_domain PUBLIC PkgConfig::HUNSPELL)
