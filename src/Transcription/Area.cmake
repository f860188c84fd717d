# On-device speech engine: matrix work on OpenBLAS and oneDNN (whose threads
# are OpenMP's: the engine sets their number), compression ratio by zlib.
pkg_check_modules(OPENBLAS REQUIRED IMPORTED_TARGET openblas)
find_package(ZLIB REQUIRED)
find_package(dnnl CONFIG REQUIRED)
find_package(OpenMP REQUIRED COMPONENTS CXX)
target_link_libraries(velmora_domain PUBLIC PkgConfig::OPENBLAS ZLIB::ZLIB DNNL::dnnl
                      ${OpenMP_CXX_LIBRARIES})
