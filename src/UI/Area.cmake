find_package(Qt6 REQUIRED COMPONENTS Svg OpenGL OpenGLWidgets Multimedia)
target_link_libraries(velmora_ui PUBLIC Qt6::Svg Qt6::OpenGL Qt6::OpenGLWidgets Qt6::Multimedia)
# The dusk backdrop's generated picture and video loop (tools/dusk-assets).
target_compile_definitions(velmora_ui PRIVATE
  VELMORA_GENERATED_ASSETS_DIR="${CMAKE_BINARY_DIR}/assets")
