// The body of savePropsToDisk(fileName, value[, options]).
#pragma once

#include "host/call_info.h"
#include "context/error_code.h"
#include "context/services.h"

// Writes the call's second argument to the located file. Does not touch the
// call's result.
ErrorCode SaveOperation(const Services& services, CallInfo* call);
