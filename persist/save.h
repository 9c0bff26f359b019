// The body of savePropsToDisk(fileName, value[, options]).
#pragma once

#include "host/call_info.h"
#include "scripting/error_code.h"
#include "scripting/services.h"

// Writes the call's second argument to the located file. Does not touch the
// call's result.
ErrorCode SaveOperation(const Services& services, CallInfo* call);
