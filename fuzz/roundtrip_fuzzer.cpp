// libFuzzer entry point of the round trip (clang -fsanitize=fuzzer).
#include <cstddef>
#include <cstdint>

#include "fuzz/roundtrip_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RoundTripBytes(data, size);
  return 0;
}
