# Cross-compiles for 32-bit Windows with Debian's MinGW-w64 compiler
# (package g++-mingw-w64-i686):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(SBX_MINGW_TRIPLE i686-w64-mingw32)
# The POSIX thread model: GoogleTest needs std::mutex, which the win32
# model of this compiler lacks. Its thread library is linked in statically
# like the rest of the runtime.
set(CMAKE_C_COMPILER ${SBX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SBX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SBX_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW sysroot only; the host's
# /usr/include stays out of sight (header-only libraries get a folder of
# their own, see cmake/dependencies.cmake).
set(CMAKE_FIND_ROOT_PATH /usr/${SBX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Floating point in SSE2 registers, never the x87 unit: loading a double
# into an x87 register quiets a signalling NaN, and a saved float must come
# back with every bit it had.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# The runtime is linked in statically, so that programs and the module need
# no DLL beyond Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
