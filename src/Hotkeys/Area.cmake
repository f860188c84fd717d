# The accessibility bus is asked over D-Bus.
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(velmora_core PUBLIC Qt6::DBus)
