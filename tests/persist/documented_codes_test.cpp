// A damaged file answers the code of the step where the documented load
// fails: with symbols the table's position is sought first (6005 only for
// a position past the end), and what the file then cannot hold is a read
// failure (5004); without symbols the value is read first, and a value
// read whole whose table position lies past the end fails at that
// position (6005). The module's own refusals come on top, each a 5004.
#include <gtest/gtest.h>

#include "tests/persist/damaged_copies.h"
#include "tests/persist/persist_fixture.h"
#include "tests/persist/reference_load.h"

namespace {

using namespace persist_test;

class DocumentedCodes : public PersistTest {
 protected:
  ErrorCode ModuleCode(const Bytes& file) {
    PutFile(file);
    HostValue v;
    const ErrorCode code = Load(&v);
    host.release(v);
    return code;
  }
  // The module's code is the documented steps' code, or 5004 where one of
  // the module's own refusals met the file first.
  void ExpectDocumented(const Bytes& file, const std::string& what) {
    const ReferenceAnswer documented = ReferenceLoad(file);
    const ErrorCode code = ModuleCode(file);
    if (code == documented.code) return;
    EXPECT_NE(documented.refusal, OwnRefusal::kNone)
        << what << ": " << code << ", documented " << documented.code;
    EXPECT_EQ(code, error::kRead) << what << ", documented " << documented.code << ", refusal "
                                  << static_cast<int>(documented.refusal);
  }
};

// [#a: 1, #b: "x"]: the 56-byte file of the format's example, table at 48.
const char* const kExample =
    "0001 0004 00000030 00000002"
    "0000000A 0002 00000002 0000 00000001 00000001 00000002 0001 00000003 00000002 7800"
    "0002 6100 0002 6200";
// 1.5 without symbols: 24 bytes, the table's position at the end.
const char* const kFloat = "0001 0004 00000018 00000000 00000006 3FF8000000000000";

Bytes Cut(const Bytes& file, size_t size) { return Bytes(file.begin(), file.begin() + size); }

TEST_F(DocumentedCodes, TheClassesOfDamage) {
  const Bytes example = bytesFromHex(kExample);
  const Bytes number = bytesFromHex(kFloat);
  struct Case {
    const char* what;
    Bytes file;
    ErrorCode expected;
  };
  const Case cases[] = {
      {"only the header, without symbols", bytesFromHex("0001 0004 00000010 00000000"),
       error::kRead},
      {"only the header, a table far beyond", bytesFromHex("0001 0004 7FFFFFFF 00000000"),
       error::kRead},
      {"the header cut", Cut(example, 7), error::kRead},
      {"with symbols, cut inside the table", Cut(example, 54), error::kRead},
      {"with symbols, cut at the table", Cut(example, 48), error::kRead},
      {"with symbols, cut inside the value", Cut(example, 40), error::kPositionStream},
      {"more symbols than names", With32(example, 8, 3), error::kRead},
      {"65,536 symbols in a small file", With32(example, 8, 0x10000), error::kRead},
      {"with symbols, a table near 2^32", With32(example, 4, 0xFFFFFFF0), error::kPositionStream},
      {"with symbols, a table just past the end", With32(example, 4, 57), error::kPositionStream},
      {"without symbols, cut inside the value", Cut(number, 20), error::kRead},
      {"without symbols, a whole value, the table just past the end", With32(number, 4, 25),
       error::kPositionStream},
      {"without symbols, a whole value, the table near 2^32", With32(number, 4, 0xFFFFFFFF),
       error::kPositionStream},
      {"without symbols, a string longer than the file",
       bytesFromHex("0001 0004 00000100 00000000 00000003 000000F0 7800"), error::kRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ModuleCode(c.file), c.expected);
    EXPECT_EQ(ReferenceLoad(c.file).code, c.expected);
  }
}

// The module's own refusals, each beside what the documented steps answer.
TEST_F(DocumentedCodes, TheModulesOwnRefusals) {
  const Bytes example = bytesFromHex(kExample);
  struct Case {
    const char* what;
    Bytes file;
    OwnRefusal refusal;
    ErrorCode documented;
  };
  const Case cases[] = {
      {"a gap between value and table",
       bytesFromHex("0001 0004 00000019 00000000 00000006 3FF8000000000000 00"),
       OwnRefusal::kValueNotAtTable, error::kOk},
      {"a zeroed header", With32(With32(example, 4, 0), 8, 0), OwnRefusal::kTableBeforeValue,
       error::kOk},
      {"a table inside the value", With32(example, 4, 40), OwnRefusal::kNameLength, error::kRead},
      {"an index beyond the table", With16(example, 22, 5), OwnRefusal::kIndexOutsideTable,
       error::kOk},
      {"a name length of 0", With16(example, 48, 0), OwnRefusal::kNameLength, error::kRead},
      {"a string without its zero byte", With16(example, 46, 0x7879), OwnRefusal::kTextWithoutZero,
       error::kOk},
      {"a string longer than the value", With32(example, 42, 5), OwnRefusal::kLengthBeyondValue,
       error::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ModuleCode(c.file), error::kRead);
    const ReferenceAnswer documented = ReferenceLoad(c.file);
    EXPECT_EQ(documented.refusal, c.refusal);
    EXPECT_EQ(documented.code, c.documented);
  }
}

TEST_F(DocumentedCodes, EveryCutAndManyMutationsOfValidFiles) {
  host.log().enable(false);
  std::mt19937 rng(20261224);
  for (const char* seed : kDamageSeeds) {
    ASSERT_EQ(Save(seed), error::kOk) << seed;
    const Bytes valid = FileBytes();
    for (size_t size = 0; size < valid.size(); ++size) {
      ExpectDocumented(Cut(valid, size), std::string(seed) + " cut to " + std::to_string(size));
    }
    Bytes bytes = valid;
    for (int t = 0; t < kTrialsPerSeed; ++t) {
      bytes = t % 4 == 0 ? Mutated(bytes, rng) : Mutated(valid, rng);
      ExpectDocumented(bytes, std::string(seed) + ", trial " + std::to_string(t));
    }
  }
}

}  // namespace
