# The loadable module: the core plus the five exports, nothing else visible.
add_library(stashbox_module MODULE module/exports_anchor.cpp)
target_link_libraries(stashbox_module PRIVATE
  sbx_module_objects sbx_scripting_objects sbx_persist_objects sbx_location_objects)
target_include_directories(stashbox_module PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(stashbox_module PROPERTIES PREFIX "" OUTPUT_NAME stashbox)
