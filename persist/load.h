// The body of loadPropsFromDisk(fileName[, options]).
#pragma once

#include "host/call_info.h"
#include "scripting/error_code.h"

class ScriptingInterface;

// Reads the located file's value into the call's result.
ErrorCode LoadOperation(ScriptingInterface& si, CallInfo* call);
