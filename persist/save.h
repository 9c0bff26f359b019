// The body of savePropsToDisk(fileName, value[, options]).
#pragma once

#include "context/error_code.h"
#include "context/services.h"
#include "host/call_info.h"

// Writes the call's second argument to the located file. Does not touch the
// call's result.
ErrorCode SaveOperation(const Services& services, CallInfo* call);
