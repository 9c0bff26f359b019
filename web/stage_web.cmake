cmake_minimum_required(VERSION 3.25)
# Puts the API and the page beside their WebAssembly. The API's copy for
# the page's worker is the same source as a classic script: what only Node
# needs is cut out, and the default export becomes a function of the
# script. web/bundle.mjs then makes the page's two scripts.
file(COPY ${SOURCE_DIR}/stashbox.mjs ${SOURCE_DIR}/index.html ${SOURCE_DIR}/page.css
     DESTINATION ${OUT_DIR})
file(READ ${SOURCE_DIR}/stashbox.mjs api)
set(begin_marker "// node-only:begin")
set(end_marker "// node-only:end")
string(LENGTH "${end_marker}" end_length)
while(TRUE)
  string(FIND "${api}" "${begin_marker}" begin)
  if(begin EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${api}" ${begin} -1 rest)
  string(FIND "${rest}" "${end_marker}" end)
  if(end EQUAL -1)
    message(FATAL_ERROR "stashbox.mjs: ${begin_marker} without ${end_marker}")
  endif()
  string(SUBSTRING "${api}" 0 ${begin} head)
  math(EXPR after "${end} + ${end_length}")
  string(SUBSTRING "${rest}" ${after} -1 tail)
  set(api "${head}${tail}")
endwhile()
string(REPLACE "export default async function createStashbox" "async function createStashbox"
       api "${api}")
if(api MATCHES "\nexport |\nimport |import\\.meta")
  message(FATAL_ERROR "stashbox.mjs has an import or export the page cannot run")
endif()
file(WRITE ${OUT_DIR}/stashbox_api_classic.js "${api}")
execute_process(
  COMMAND ${NODE} ${SOURCE_DIR}/bundle.mjs ${OUT_DIR} ${OUT_DIR}/stashbox_api_classic.js ${PAGE_WASM}
  RESULT_VARIABLE bundled)
if(NOT bundled EQUAL 0)
  message(FATAL_ERROR "web/bundle.mjs could not bundle the page")
endif()
file(REMOVE ${OUT_DIR}/stashbox_api_classic.js)
