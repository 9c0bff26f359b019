// The body of loadPropsFromDisk(fileName[, options]).
#pragma once

#include "host/call_info.h"
#include "context/error_code.h"
#include "context/services.h"

// Reads the located file's value into the call's result.
ErrorCode LoadOperation(const Services& services, CallInfo* call);
