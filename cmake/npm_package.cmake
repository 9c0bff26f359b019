# The npm package of the JavaScript API, in the WebAssembly build:
# npm/stashbox-VERSION.tgz, made by `npm pack` from npm/package/, which holds
# the API (web/stashbox.mjs), its TypeScript declarations, the WebAssembly
# with its loader, and a package.json with the project's version
# (packaging/npm/). `npm install ./stashbox-VERSION.tgz` installs it.
find_program(SBX_NPM npm)
if(NOT SBX_NPM)
  message(STATUS "npm not found: no npm package of the JavaScript API")
  return()
endif()
set(SBX_NPM_DIR ${CMAKE_BINARY_DIR}/npm)
set(SBX_NPM_TARBALL ${SBX_NPM_DIR}/stashbox-${PROJECT_VERSION}.tgz)
set(sbx_npm_source ${CMAKE_SOURCE_DIR}/packaging/npm)
# Not in npm/ itself: npm would take that folder for the project of any
# folder below it.
configure_file(${sbx_npm_source}/package.json.in ${SBX_NPM_DIR}/manifest/package.json @ONLY)
set(sbx_npm_sources
    ${SBX_NPM_DIR}/manifest/package.json ${CMAKE_SOURCE_DIR}/web/stashbox.mjs
    ${sbx_npm_source}/stashbox.d.mts ${sbx_npm_source}/README.md)
# The WebAssembly is made by the link of stashbox_wasm, beside its loader.
set(sbx_npm_files ${sbx_npm_sources} $<TARGET_FILE:stashbox_wasm> ${SBX_WEB_OUT}/stashbox_wasm.wasm)
# npm's cache and logs stay in the build folder.
add_custom_command(
  OUTPUT ${SBX_NPM_TARBALL}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SBX_NPM_DIR}/package
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SBX_NPM_DIR}/package
  COMMAND ${CMAKE_COMMAND} -E copy ${sbx_npm_files} ${SBX_NPM_DIR}/package
  COMMAND ${CMAKE_COMMAND} -E chdir ${SBX_NPM_DIR}/package
          ${SBX_NPM} pack --pack-destination ${SBX_NPM_DIR} --cache ${SBX_NPM_DIR}/cache
          --offline --quiet
  DEPENDS ${sbx_npm_sources} stashbox_wasm
  COMMENT "Making the npm package of the JavaScript API"
  VERBATIM)
add_custom_target(stashbox_npm ALL DEPENDS ${SBX_NPM_TARBALL})
