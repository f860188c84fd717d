# Unicode regular expressions and break iterators (ICU) and the dominant
# language of a text (CLD2, which has no pkg-config file).
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
find_path(CLD2_INCLUDE_DIR cld2/public/compact_lang_det.h REQUIRED)
find_library(CLD2_LIBRARY cld2 REQUIRED)
target_include_directories(velmora_domain SYSTEM PRIVATE "${CLD2_INCLUDE_DIR}")
target_link_libraries(velmora_domain PUBLIC PkgConfig::ICU "${CLD2_LIBRARY}")
