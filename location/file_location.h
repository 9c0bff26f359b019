// File location: turns the file-name argument and the options of a Lingo
// call into a host file2 interface bound to a path.
#pragma once

#include "context/error_code.h"
#include "context/services.h"
#include "host/call_info.h"
#include "host/file2.h"

inline constexpr int kNameBufferSize = 256;

// The file name is the call's first argument. optionsPosition is where the
// options stand among the arguments (2 for a save, 1 for a load); they are
// looked at only when they are the last argument.
//
// Returns 0 with *file2 bound to the file; otherwise a code of this step or
// the host's status of binding the path. A file2 interface that the host
// made stays in *file2 on every path; the caller releases it.
ErrorCode LocateFile(const Services& services, const CallInfo* call, int32_t optionsPosition,
                     /*out*/ HostFile2** file2, char (&nameBuffer)[kNameBufferSize]);
