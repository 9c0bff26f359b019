// A deterministic damaged-file run for any compiler: valid files of every
// storable kind, then a fixed number of mutations of each (flipped bytes,
// cut ends, planted lengths and counts), each loaded through the module
// with the ledger checked. With file arguments it replays those files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/load_target.h"

namespace {

const char* const kSeeds[] = {
    "[#a: 1, #b: \"x\"]",
    "[1, 2.5, \"caf\xC3\xA9\", #sym, [[], [:]], point(1, 2), rect(1, 2, 3, 4), VOID]",
    "[#deep: [[[[[[[[1]]]]]]]], \"k\": [#a: #a, #b: symbol(\"two words\")]]",
    "\"just a string\"",
    "-7.25",
};

const uint32_t kPlanted[] = {0, 1, 2, 0x7F, 0xFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF};

std::string Mutate(std::string bytes, std::mt19937& rng) {
  if (bytes.empty()) return bytes;
  auto at = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  switch (at(4)) {
    case 0:  // flip one byte
      bytes[at(bytes.size())] ^= static_cast<char>(1u << at(8));
      break;
    case 1:  // cut the end
      bytes.resize(at(bytes.size()));
      break;
    case 2: {  // plant a 32-bit number
      const uint32_t v = kPlanted[at(std::size(kPlanted))];
      const size_t pos = at(bytes.size());
      for (int i = 0; i < 4 && pos + i < bytes.size(); ++i) {
        bytes[pos + i] = static_cast<char>(v >> (24 - 8 * i));
      }
      break;
    }
    default: {  // plant a 16-bit number
      const uint32_t v = kPlanted[at(std::size(kPlanted))];
      const size_t pos = at(bytes.size());
      bytes[pos] = static_cast<char>(v >> 8);
      if (pos + 1 < bytes.size()) bytes[pos + 1] = static_cast<char>(v);
      break;
    }
  }
  return bytes;
}

int Replay(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const int code = fuzz::LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::printf("%s: %d\n", argv[i], code);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // --trials N sets how many damaged files each seed gives.
  int trialsPerSeed = 3000;
  if (argc == 3 && std::strcmp(argv[1], "--trials") == 0) {
    trialsPerSeed = std::atoi(argv[2]);
  } else if (argc > 1) {
    return Replay(argc, argv);
  }
  std::mt19937 rng(20261222);
  int loaded = 0, refused = 0;
  for (const char* seed : kSeeds) {
    const std::string valid = fuzz::SavedBytes(seed);
    if (fuzz::LoadBytes(reinterpret_cast<const uint8_t*>(valid.data()), valid.size()) != 0) {
      std::fprintf(stderr, "the valid file of %s did not load\n", seed);
      return 1;
    }
    std::string bytes = valid;
    for (int t = 0; t < trialsPerSeed; ++t) {
      // Mostly one mutation of the valid file, sometimes a pile-up.
      bytes = (t % 4 == 0) ? Mutate(bytes, rng) : Mutate(valid, rng);
      const int code =
          fuzz::LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      (code == 0 ? loaded : refused)++;
    }
  }
  std::printf("damaged files: %d loaded, %d refused, no crash, no leak\n", loaded, refused);
  return 0;
}
