// The module-wide count of live interface objects, which DllCanUnloadNow
// reads. A plain integer: the host calls the module from one thread.
#pragma once

#include <cstdint>

class LiveObjects {
 public:
  static int32_t Count() { return count_; }
  static void Increment() { ++count_; }
  static void Decrement() { --count_; }

 private:
  static inline int32_t count_ = 0;
};
