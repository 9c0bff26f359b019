// Replays fuzz inputs through every target, for any compiler: every file
// given, and every file under each folder given, is loaded as a saved file,
// used as the round trip's input and read as value text, JSON and a path. A finding aborts;
// otherwise it prints what each file came to.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/load_target.h"
#include "fuzz/roundtrip_target.h"
#include "fuzz/text_readers_target.h"

namespace {

bool Replay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", file.generic_string().c_str());
    return false;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const int code = fuzz::LoadBytes(data, bytes.size());
  const fuzz::RoundTrip trip = fuzz::RoundTripBytes(data, bytes.size());
  fuzz::ReadValueText(data, bytes.size());
  fuzz::ReadJson(data, bytes.size());
  fuzz::ReadPath(data, bytes.size());
  std::printf("%s: load %d, round trip %s\n", file.generic_string().c_str(), code,
              trip == fuzz::RoundTrip::kEqual ? "equal" : "refused");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: regression_replay FILE_OR_FOLDER...\n");
    return 1;
  }
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path given(argv[i]);
    if (!std::filesystem::is_directory(given)) {
      files.push_back(given);
      continue;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(given)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  // The same order on every system.
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "no files to replay\n");
    return 1;
  }
  for (const auto& file : files) {
    if (!Replay(file)) return 1;
  }
  return 0;
}
