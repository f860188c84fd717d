# The update feed's signatures are checked with libsodium (Ed25519).
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
target_link_libraries(velmora_app PUBLIC PkgConfig::SODIUM)

# Where a build looks for updates. All three empty (the default, and what
# distribution packages use, which update through APT): no checks at all.
set(VELMORA_UPDATE_FEED_URL "" CACHE STRING "URL of the signed update feed (JSON)")
set(VELMORA_UPDATE_PUBLIC_KEY "" CACHE STRING "Base64 Ed25519 public key that signs the feed")
set(VELMORA_BUILD_NUMBER "" CACHE STRING "This build's number; only a higher one is an update")
target_compile_definitions(velmora_app PRIVATE
  VELMORA_UPDATE_FEED_URL="${VELMORA_UPDATE_FEED_URL}"
  VELMORA_UPDATE_PUBLIC_KEY="${VELMORA_UPDATE_PUBLIC_KEY}"
  VELMORA_BUILD_NUMBER="${VELMORA_BUILD_NUMBER}")
