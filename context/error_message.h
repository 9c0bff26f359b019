// The message of every result code, and the operation behind the Lingo
// method stashBoxGetError.
#pragma once

#include "context/error_code.h"
#include "context/services.h"
#include "host/status.h"
#include "host/value.h"

// The message for code, exactly as scripts see it; "unknown error" for
// every code without a message of its own, 0 included.
const char* ErrorMessageText(ErrorCode code);

// Stores the code's message as a Lingo string in *result, in place of what
// it held. Always returns 0; a host that cannot make the string is not
// detected.
HostStatus ErrorMessage(const Services& services, ErrorCode code, /*out*/ HostValue* result);
