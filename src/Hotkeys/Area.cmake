# The accessibility bus is asked over D-Bus (AccessibilityWatcher).
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(velmora_platform PUBLIC Qt6::DBus)
