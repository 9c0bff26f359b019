// What the host saw of the last integer value its value service made.
//
// A Lingo method's integer result cannot say by itself whether it is a
// value or a result code: a load of a file that holds 9002 and a load of a
// missing file both answer the integer 9002. The host can tell them apart
// by when the integer was made. An integer read from a file is made while
// the operation still holds its file objects (file2, stream); a failing
// method's code is made by Call after the operation has given everything
// back. The host keeps just that, cheaply and without the call log.
#pragma once

#include <cstdint>

namespace hostsim {

struct IntegerRecord {
  uint64_t made = 0;  // integers made so far; tells whether a call made one
  int32_t number = 0;
  // Made while an object that the host made for one operation (file2,
  // pathname, file, stream) still had a reference.
  bool whileFileObjectsLive = false;

  void note(int32_t value, bool fileObjectsLive) {
    ++made;
    number = value;
    whileFileObjectsLive = fileObjectsLive;
  }
};

}  // namespace hostsim
