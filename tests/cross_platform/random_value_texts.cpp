// random_value_texts COUNT SEED: COUNT lines of value text, one value each,
// made by the round-trip fuzz target's generator from random bytes: every
// kind, nesting, accented text, many symbols, and the format's limits.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <vector>

#include "fuzz/value_from_bytes.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: random_value_texts COUNT SEED\n";
    return 2;
  }
  const long count = std::atol(argv[1]);
  std::mt19937 random(static_cast<uint32_t>(std::atol(argv[2])));
  for (long i = 0; i < count; ++i) {
    std::vector<uint8_t> bytes(1 + random() % 256);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    std::cout << fuzz::ValueFromBytes(bytes.data(), bytes.size()).text << "\n";
  }
  return 0;
}
