// The explainer and the module's load never disagree: over valid files of
// every kind and thousands of damaged copies (flipped bits, cut ends,
// planted lengths and counts), the explainer finds damage exactly when the
// module refuses the file, and names the same code; and its explanation
// shows every byte of the file once, in file order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "client/inspect/file_explainer.h"
#include "fuzz/load_target.h"
#include "tests/persist/damaged_copies.h"

namespace {

#ifdef _WIN32
constexpr int kTrialsPerSeed = 150;  // every load goes through Wine's file server
#else
constexpr int kTrialsPerSeed = 2000;
#endif

// The persist tests' damaged copies, read here as the command reads them.
std::string mutate(const std::string& bytes, std::mt19937& rng) {
  const Bytes changed = persist_test::Mutated(Bytes(bytes.begin(), bytes.end()), rng);
  return std::string(changed.begin(), changed.end());
}

int moduleCode(const std::string& bytes) {
  return fuzz::LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

struct Explained {
  int code;
  std::string text;
};

Explained explain(const std::string& bytes) {
  MemoryBytes source(bytes.data(), bytes.size());
  client::ExplainOptions options;
  options.full = true;
  std::ostringstream out;
  const client::FileVerdict verdict = client::ExplainFile(source, options, &out);
  return {verdict.damage ? verdict.damage->code : 0, out.str()};
}

int explainerCode(const std::string& bytes) { return explain(bytes).code; }

// The bytes shown on the explanation's lines, one after the other, each
// line beginning where the one before ended; a damaged file's last line
// says so.
::testing::AssertionResult showsEveryByte(const std::string& bytes, const Explained& explained) {
  std::istringstream lines(explained.text);
  std::string line;
  std::getline(lines, line);  // the heading
  std::string shown;
  bool damageLine = false;
  while (std::getline(lines, line)) {
    if (damageLine) return ::testing::AssertionFailure() << "a line after the damage: " << line;
    if (line.rfind("damaged at byte ", 0) == 0) {
      damageLine = true;
      continue;
    }
    if (std::strtoull(line.substr(0, 8).c_str(), nullptr, 10) != shown.size()) {
      return ::testing::AssertionFailure() << "byte " << shown.size() << " not next: " << line;
    }
    for (size_t at = 10; at + 1 < line.size() && line[at] != ' '; at += 3) {
      shown += static_cast<char>(std::strtoul(line.substr(at, 2).c_str(), nullptr, 16));
    }
  }
  if (shown != bytes) return ::testing::AssertionFailure() << "not every byte shown";
  if (damageLine != (explained.code != 0)) {
    return ::testing::AssertionFailure() << "a damage line only for a damaged file";
  }
  return ::testing::AssertionSuccess();
}

TEST(ExplainCrossCheckTest, TheExplainerGivesTheModulesCodeForEveryDamagedFile) {
  std::mt19937 rng(20261224);
  int refused = 0;
  for (const char* seed : persist_test::kDamageSeeds) {
    const std::string valid = fuzz::SavedBytes(seed);
    ASSERT_EQ(moduleCode(valid), 0) << seed;
    ASSERT_EQ(explainerCode(valid), 0) << seed;
    std::string bytes = valid;
    for (int t = 0; t < kTrialsPerSeed; ++t) {
      bytes = t % 4 == 0 ? mutate(bytes, rng) : mutate(valid, rng);
      const int code = moduleCode(bytes);
      refused += code != 0;
      const Explained explained = explain(bytes);
      ASSERT_EQ(explained.code, code) << "seed " << seed << ", trial " << t << ":\n"
                                      << explained.text;
      ASSERT_TRUE(showsEveryByte(bytes, explained)) << "seed " << seed << ", trial " << t << ":\n"
                                                    << explained.text;
    }
  }
  EXPECT_GT(refused, 0);  // the damage reached the loader's refusals
}

// Every prefix of a valid file is refused with the module's code.
TEST(ExplainCrossCheckTest, EveryCutOfAValidFileGivesTheModulesCode) {
  for (const char* seed : persist_test::kDamageSeeds) {
    const std::string valid = fuzz::SavedBytes(seed);
    for (size_t size = 0; size < valid.size(); ++size) {
      const std::string cut = valid.substr(0, size);
      const Explained explained = explain(cut);
      EXPECT_EQ(explained.code, moduleCode(cut)) << seed << " cut to " << size;
      EXPECT_TRUE(showsEveryByte(cut, explained)) << seed << " cut to " << size << ":\n"
                                                  << explained.text;
    }
  }
}

// On a terminal each line is cut to its width, counting characters, not
// bytes; the lines keep their order and the damage line its place.
TEST(ExplainCrossCheckTest, LinesAreCutToTheWidth) {
  const std::string bytes = fuzz::SavedBytes("[\"caf\xC3\xA9 caf\xC3\xA9 caf\xC3\xA9\", 1]");
  struct Row {
    size_t width;
    int lines;  // fewer bytes a line where the meaning would have no room
  };
  for (const auto [width, lines] :
       std::initializer_list<Row>{{1, 15}, {20, 15}, {62, 15}, {70, 10}, {120, 9}}) {
    MemoryBytes source(bytes.data(), bytes.size());
    client::ExplainOptions options;
    options.width = width;
    std::ostringstream out;
    client::ExplainFile(source, options, &out);
    std::istringstream text(out.str());
    int count = 0;
    for (std::string line; std::getline(text, line); ++count) {
      size_t characters = 0;
      for (char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      EXPECT_LE(characters, width) << line;
      EXPECT_TRUE(line.empty() || line.back() != ' ') << line;
    }
    EXPECT_EQ(count, lines) << out.str();
  }
}

}  // namespace
