# The key store keeps secrets in the desktop's Secret Service.
find_package(Qt6Keychain REQUIRED)
target_link_libraries(velmora_core PUBLIC Qt6Keychain::Qt6Keychain)
