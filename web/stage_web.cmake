# Puts the API and the page beside their WebAssembly. The page's copy of the
# API is the same source as a classic script: what only Node needs is cut
# out, and the default export becomes a global function.
file(COPY ${SOURCE_DIR}/stashbox.mjs ${SOURCE_DIR}/index.html ${SOURCE_DIR}/page.js
          ${SOURCE_DIR}/page.css DESTINATION ${OUT_DIR})
file(READ ${SOURCE_DIR}/stashbox.mjs api)
string(REGEX REPLACE "// node-only:begin.*// node-only:end" "" api "${api}")
string(REPLACE "export default async function createStashbox" "async function createStashbox"
       api "${api}")
if(api MATCHES "\nexport |\nimport |import\\.meta")
  message(FATAL_ERROR "stashbox.mjs has an import or export the page cannot run")
endif()
file(READ ${PAGE_WASM} wasm)
file(WRITE ${OUT_DIR}/stashbox_page.js "${wasm}\n${api}\nglobalThis.createStashbox = createStashbox;\n")
