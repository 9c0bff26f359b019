# The WebAssembly build, with Debian's emscripten (package emscripten):
#   emcmake cmake -S . -B build-web && cmake --build build-web
# The module is linked into each program (hostsim/loader finds it there
# under its file name, stashbox.wasm) and entered through its five exports
# and Call as elsewhere. It puts the JavaScript API and the page in
# build-web/web/ (web/CMakeLists.txt).

# The host side throws and catches (the value text, JSON); emscripten
# leaves C++ exceptions off unless asked. WebAssembly's own exceptions,
# not emscripten's emulation in JavaScript (-fexceptions): that one puts a
# JavaScript frame between every two calls that a handler encloses, and a
# value nested 1,000 levels deep (as deep as a file holds) then overflows a
# browser's stack on its way from JSON. Every object code must use the same
# kind, GoogleTest's too: hence the flags rather than compile options.
string(APPEND CMAKE_CXX_FLAGS " -fwasm-exceptions")
string(APPEND CMAKE_EXE_LINKER_FLAGS " -fwasm-exceptions -sALLOW_MEMORY_GROWTH=1")

# Debian's emscripten runs its JavaScript optimizer with the system's Node,
# which finds the optimizer's packages (acorn) only in Debian's folder.
set(SBX_EMSCRIPTEN_NODE_PATH /usr/share/nodejs CACHE PATH
    "Folder of the Node packages that emscripten's tools need")
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${SBX_EMSCRIPTEN_NODE_PATH})

# Programs run under Node. The output of emscripten 3.1.6 fetches its
# WebAssembly file with fetch() once Node has one (Node 18 and later),
# which cannot read a file name: --no-experimental-fetch turns it off.
find_program(SBX_NODE NAMES node nodejs REQUIRED)
set(SBX_NODE_COMMAND ${SBX_NODE} --no-experimental-fetch)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SBX_NODE_COMMAND})
