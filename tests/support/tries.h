// Loops that run the command many times for the figures of kills and
// races. Under AddressSanitizer a run of the command costs tens of times
// more and finds nothing new in the loop's later tries, so those builds
// run a tenth of them; the plain build runs every one.
#pragma once

#include <algorithm>

namespace cli_test {

inline int Tries(int tries) {
#if defined(__SANITIZE_ADDRESS__)
  return std::max(tries / 10, 10);
#else
  return tries;
#endif
}

}  // namespace cli_test
