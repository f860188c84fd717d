# On-device speech engine: matrix work on OpenBLAS, compression ratio by zlib.
pkg_check_modules(OPENBLAS REQUIRED IMPORTED_TARGET openblas)
find_package(ZLIB REQUIRED)
target_link_libraries(velmora_domain PUBLIC PkgConfig::OPENBLAS ZLIB::ZLIB)
