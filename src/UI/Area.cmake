find_package(Qt6 REQUIRED COMPONENTS Svg OpenGL OpenGLWidgets Multimedia)
target_link_libraries(velmora_core PUBLIC Qt6::Svg Qt6::OpenGL Qt6::OpenGLWidgets Qt6::Multimedia)
