// The one calling convention of the host boundary: every host-interface
// operation and every export of the module is declared with SBX_CALL.
#pragma once

#if defined(_WIN32) && !defined(_WIN64)
#define SBX_CALL __stdcall
#else
#define SBX_CALL
#endif

// Marks the module's five exports. On Windows the .def file names them, so
// nothing more is needed there; elsewhere everything else is hidden.
#if defined(_WIN32)
#define SBX_EXPORT
#else
#define SBX_EXPORT __attribute__((visibility("default")))
#endif
