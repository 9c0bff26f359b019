// The body of loadPropsFromDisk(fileName[, options]).
#pragma once

#include "context/error_code.h"
#include "context/services.h"
#include "host/call_info.h"

// Reads the located file's value into the call's result.
ErrorCode LoadOperation(const Services& services, CallInfo* call);
