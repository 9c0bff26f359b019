// The host's record of one Lingo call.
#pragma once

#include <cstdint>

#include "host/value.h"

struct CallInfo {
  uint32_t word0;       // the host's; not read
  uint32_t word1;       // the host's; not read
  int32_t methodIndex;  // position of the method in the method table
  HostValue result;     // the Lingo result, written by the module
  int32_t argCount;
  HostValue* args;  // argCount values, the first argument first
};
static_assert(sizeof(void*) != 4 || sizeof(CallInfo) == 28);
static_assert(sizeof(void*) != 8 || sizeof(CallInfo) == 32);
