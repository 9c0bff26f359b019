# The loadable module: the core's objects plus the five exports, and nothing
# else visible. On Linux it is bin/stashbox.so; on Windows bin/stashbox.X32,
# a DLL whose exports module/stashbox.def names and numbers. WebAssembly
# loads no code at run time: there it is a static library that the loader
# links into the programs and hands out by its five exports
# (hostsim/loader/module_loader_static.cpp).
if(EMSCRIPTEN)
  add_library(stashbox_module STATIC ${CMAKE_SOURCE_DIR}/module/exports_anchor.cpp)
  target_link_libraries(stashbox_module PRIVATE
    sbx_module_objects sbx_context_objects sbx_persist_objects sbx_location_objects)
  target_include_directories(stashbox_module PRIVATE ${CMAKE_SOURCE_DIR})
  return()
endif()
add_library(stashbox_module MODULE ${CMAKE_SOURCE_DIR}/module/exports_anchor.cpp)
target_link_libraries(stashbox_module PRIVATE
  sbx_module_objects sbx_context_objects sbx_persist_objects sbx_location_objects)
target_include_directories(stashbox_module PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(stashbox_module PROPERTIES PREFIX "" OUTPUT_NAME stashbox)

if(WIN32)
  # The .def file gives the export directory its name, the undecorated
  # names and the ordinals 1 to 5; the runtime is linked in statically by
  # the toolchain's link flags.
  set_target_properties(stashbox_module PROPERTIES SUFFIX ".X32")
  target_sources(stashbox_module PRIVATE ${CMAKE_SOURCE_DIR}/module/stashbox.def)
else()
  # Hidden visibility keeps our own symbols in; the version script also
  # keeps in what the standard library's headers mark visible (template
  # instances). A module must not rely on its host for any symbol.
  set(SBX_MODULE_EXPORT_MAP ${CMAKE_SOURCE_DIR}/cmake/module_exports.map)
  set_target_properties(stashbox_module PROPERTIES SUFFIX ".so" LINK_DEPENDS
                                                   ${SBX_MODULE_EXPORT_MAP})
  target_link_options(stashbox_module PRIVATE
    -Wl,--version-script=${SBX_MODULE_EXPORT_MAP} -Wl,--no-undefined)
endif()
