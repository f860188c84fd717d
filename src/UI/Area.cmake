find_package(Qt6 REQUIRED COMPONENTS Svg OpenGL OpenGLWidgets Multimedia)
target_link_libraries(velmora_ui PUBLIC Qt6::Svg Qt6::OpenGL Qt6::OpenGLWidgets Qt6::Multimedia)
# The dusk backdrop's generated picture and video loop (tools/dusk-assets).
target_compile_definitions(velmora_ui PRIVATE
  VELMORA_GENERATED_ASSETS_DIR="${CMAKE_BINARY_DIR}/assets")

# The tray's two monochrome images, the installed symbolic icons.
set(menubar_icons "${PROJECT_SOURCE_DIR}/resources/icons")
set_source_files_properties("${menubar_icons}/com.velmora.app-symbolic.svg"
  PROPERTIES QT_RESOURCE_ALIAS MenuBarIcon.svg)
set_source_files_properties("${menubar_icons}/com.velmora.app-recording-symbolic.svg"
  PROPERTIES QT_RESOURCE_ALIAS MenuBarIconRecording.svg)
qt_add_resources(velmora_ui "menubar_icons"
  PREFIX "/menubar"
  FILES
    "${menubar_icons}/com.velmora.app-symbolic.svg"
    "${menubar_icons}/com.velmora.app-recording-symbolic.svg")

# The product symbol the onboarding and the sidebar draw.
set_source_files_properties("${menubar_icons}/com.velmora.app.svg"
  PROPERTIES QT_RESOURCE_ALIAS BrandSymbol.svg)
qt_add_resources(velmora_ui "brand_symbol"
  PREFIX "/brand"
  FILES "${menubar_icons}/com.velmora.app.svg")
