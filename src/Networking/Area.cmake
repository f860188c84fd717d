# The desktop's Secret Service, behind the key store.
find_package(Qt6Keychain REQUIRED)
target_link_libraries(velmora_platform PUBLIC Qt6Keychain::Qt6Keychain)
