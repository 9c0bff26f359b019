// libFuzzer entry point (clang -fsanitize=fuzzer,address).
#include <cstddef>
#include <cstdint>

#include "fuzz/text_readers_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ReadJson(data, size);
  return 0;
}
