// The method indices that Call dispatches: the positions of the method
// lines in the method table that Register hands to the host.
#pragma once

#include <cstdint>

enum MethodIndex : int32_t {
  kSavePropsToDisk = 0,
  kLoadPropsFromDisk = 1,
  kStashBoxGetError = 2,
};
