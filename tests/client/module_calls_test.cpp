// The one call API of the front ends, one case per kind of outcome: what
// each call answers as data, before any front end puts it into words.
#include "client/session/module_calls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "client/session/outcome.h"
#include "hostsim/loader/module_loader.h"
#include "tests/support/temp_dir.h"

namespace {

using client::BrokenLimit;
using client::Outcome;
using Kind = client::Outcome::Kind;

class ModuleCallsTest : public testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(calls_.Close().fault, ""); }

  hostsim::Host& host() { return calls_.host(); }

  // The bytes the module writes for the value text, or the outcome's kind.
  Outcome SaveText(const std::string& text, std::string* bytes) {
    const client::HeldValue value(host(), host().parse(text));
    return calls_.SaveBytes(value.get(), bytes);
  }

  client::ModuleCalls calls_{loader::ModuleBesideExecutable(), hostsim::HostMode::kStrict};
};

TEST_F(ModuleCallsTest, BytesSavedLoadBackEqual) {
  std::string bytes;
  ASSERT_TRUE(SaveText("[#level: 3, #name: \"Ada\"]", &bytes).ok());
  client::HeldValue loaded(host());
  const Outcome outcome = calls_.LoadBytes(bytes, loaded);
  ASSERT_EQ(outcome.kind, Kind::kOk) << client::KindName(outcome.kind);
  EXPECT_EQ(host().print(loaded.get()), "[#level: 3, #name: \"Ada\"]");
}

TEST_F(ModuleCallsTest, DamagedBytesSayWhereTheDamageLies) {
  std::string bytes;
  ASSERT_TRUE(SaveText("[1, 2, 3]", &bytes).ok());
  bytes.resize(bytes.size() - 3);  // the symbol table cut short
  client::HeldValue loaded(host());
  const Outcome outcome = calls_.LoadBytes(bytes, loaded);
  ASSERT_EQ(outcome.kind, Kind::kDamaged);
  EXPECT_NE(outcome.code, 0);
  EXPECT_FALSE(outcome.message.empty());
  ASSERT_TRUE(outcome.damageOffset.has_value());
  EXPECT_LE(*outcome.damageOffset, bytes.size());
  EXPECT_FALSE(outcome.damage.empty());
}

TEST_F(ModuleCallsTest, BytesThatAreNoFileAreRefusedWithTheModulesCode) {
  client::HeldValue loaded(host());
  const Outcome outcome = calls_.LoadBytes("", loaded);
  EXPECT_TRUE(outcome.kind == Kind::kRefused || outcome.kind == Kind::kDamaged)
      << client::KindName(outcome.kind);
  EXPECT_NE(outcome.code, 0);
  EXPECT_FALSE(outcome.message.empty());
}

struct LimitCase {
  const char* name;
  std::string text;
  BrokenLimit::Which which;
  uint64_t found;
  uint64_t bound;
};

class LimitTest : public ModuleCallsTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(LimitTest, A5002NamesTheLimitAndItsBound) {
  std::string bytes;
  const Outcome outcome = SaveText(GetParam().text, &bytes);
  ASSERT_EQ(outcome.kind, Kind::kLimitBroken) << client::KindName(outcome.kind);
  EXPECT_EQ(outcome.code, 5002);
  EXPECT_EQ(outcome.limit.which, GetParam().which);
  EXPECT_EQ(outcome.limit.found, GetParam().found);
  EXPECT_EQ(outcome.limit.bound, GetParam().bound);
  EXPECT_TRUE(bytes.empty());
}

std::string Nested(int levels) { return std::string(levels, '[') + "1" + std::string(levels, ']'); }

INSTANTIATE_TEST_SUITE_P(
    Limits, LimitTest,
    testing::Values(LimitCase{"nesting", Nested(1001), BrokenLimit::Which::kNesting, 1001, 1000},
                    LimitCase{"name", "#" + std::string(63, 'n'),
                              BrokenLimit::Which::kSymbolNameLength, 63, 62}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// Only a 5002 names a limit: a save refused for the host's cause (no memory)
// is the host's refusal, whatever limits the value breaks as well.
TEST_F(ModuleCallsTest, AnotherCodeNamesNoLimit) {
  host().faults().failAlways("memory.NewHandle");
  std::string bytes;
  const Outcome outcome = SaveText(Nested(1001), &bytes);
  host().faults().clear();
  ASSERT_EQ(outcome.kind, Kind::kRefused) << client::KindName(outcome.kind);
  EXPECT_NE(outcome.code, 5002);
  EXPECT_FALSE(outcome.message.empty());
}

TEST_F(ModuleCallsTest, AFileThatIsNotThereIsRefused) {
  TempDir dir;
  const std::string name = (dir.path() / "absent.sbx").string();
  client::HeldValue loaded(host());
  const Outcome outcome = calls_.Load(client::ModuleFileFor(name, false), loaded);
  ASSERT_EQ(outcome.kind, Kind::kRefused);
  EXPECT_EQ(outcome.code, 9002);
  EXPECT_EQ(outcome.message, "file not found");
  EXPECT_EQ(outcome.file, name);
  EXPECT_EQ(outcome.system.error, 0);
  EXPECT_FALSE(outcome.holds.has_value());
}

#ifndef _WIN32
// The module says only that the file did not open; the system says why.
TEST_F(ModuleCallsTest, ARefusedLoadCarriesTheSystemsCause) {
  TempDir dir;
  const std::filesystem::path loop = dir.path() / "loop.sbx";
  std::filesystem::create_symlink(loop, loop);
  client::HeldValue loaded(host());
  const Outcome outcome = calls_.Load(client::ModuleFileFor(loop.string(), false), loaded);
  ASSERT_EQ(outcome.kind, Kind::kRefused);
  EXPECT_EQ(outcome.system.operation, "open");
  EXPECT_EQ(outcome.system.error, ELOOP);
}
#endif

TEST_F(ModuleCallsTest, ANameThatHoldsAFolderSaysSo) {
  TempDir dir;
  client::HeldValue loaded(host());
  const Outcome outcome = calls_.Load(client::ModuleFileFor(dir.path().string(), false), loaded);
  ASSERT_EQ(outcome.kind, Kind::kRefused);
  ASSERT_TRUE(outcome.holds.has_value());
  EXPECT_EQ(*outcome.holds, client::FileKind::kFolder);
}

struct NameCase {
  const char* name;
  std::string fileName;
  bool tooLong;
};

class FileNameTest : public ModuleCallsTest, public testing::WithParamInterface<NameCase> {};

TEST_P(FileNameTest, ANameTheModuleCannotTakeIsBadInput) {
  client::HeldValue loaded(host());
  const Outcome outcome = calls_.Load(client::ModuleFileFor(GetParam().fileName, false), loaded);
  ASSERT_EQ(outcome.kind, Kind::kBadInput);
  EXPECT_EQ(outcome.input.name, "FILE");
  EXPECT_EQ(outcome.input.tooLongBy > 0, GetParam().tooLong);
  EXPECT_EQ(outcome.input.problem.empty(), GetParam().tooLong);
}

INSTANTIATE_TEST_SUITE_P(Names, FileNameTest,
                         testing::Values(NameCase{"too_long", std::string(256, 'a'), true},
                                         NameCase{"not_windows_1252", "\xE4\xB8\x80.sbx", false}),
                         [](const testing::TestParamInfo<NameCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ModuleCallsFaultTest, AModuleThatDoesNotLoadIsAFault) {
  client::ModuleCalls calls("no-such-module.so");
  std::string text;
  const Outcome outcome = calls.Message(5002, &text);
  EXPECT_EQ(outcome.kind, Kind::kModuleFault);
  EXPECT_FALSE(outcome.fault.empty());
  EXPECT_TRUE(text.empty());
}

TEST_F(ModuleCallsTest, TheMessageOfACode) {
  std::string text;
  ASSERT_TRUE(calls_.Message(9002, &text).ok());
  EXPECT_EQ(text, "file not found");
}

}  // namespace
