# On-device speech engine: matrix work on OpenBLAS and oneDNN, compression
# ratio by zlib. oneDNN's threads are OpenMP's, and so are the engine's own
# (one team for both); only the pool's file is built with OpenMP.
pkg_check_modules(OPENBLAS REQUIRED IMPORTED_TARGET openblas)
find_package(ZLIB REQUIRED)
find_package(dnnl CONFIG REQUIRED)
find_package(OpenMP REQUIRED COMPONENTS CXX)
target_link_libraries(velmora_domain PUBLIC PkgConfig::OPENBLAS ZLIB::ZLIB DNNL::dnnl
                      ${OpenMP_CXX_LIBRARIES})
separate_arguments(openmp_flags UNIX_COMMAND "${OpenMP_CXX_FLAGS}")
set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/Whisper/WhisperCompute.cpp"
                            PROPERTIES COMPILE_OPTIONS "${openmp_flags}")
