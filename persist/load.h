// The body of loadPropsFromDisk(fileName[, options]).
#pragma once

#include "host/call_info.h"
#include "scripting/error_code.h"
#include "scripting/services.h"

// Reads the located file's value into the call's result.
ErrorCode LoadOperation(const Services& services, CallInfo* call);
