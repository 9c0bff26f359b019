// The folder that stands for the system directory.
#include "location/system_directory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "location_fixture.h"

namespace {

#ifdef _WIN32

TEST(SystemDirectory, IsADriveDirectoryWhoseThirdCharacterIsTheSeparator) {
  char buffer[256] = {};
  const uint32_t length = SystemDirectory(buffer, sizeof buffer);
  ASSERT_GT(length, 2u);
  EXPECT_EQ(std::strlen(buffer), length);
  EXPECT_EQ(buffer[1], ':');
  EXPECT_EQ(SystemDirectorySeparator(buffer), '\\');
}

#else

struct Case {
  const char* name;
  const char* configHome;  // null: unset
  const char* home;        // null: unset
  const char* expected;    // null: no directory
};

class SystemDirectoryTest : public ::testing::TestWithParam<Case> {
 protected:
  ScopedEnvironment configHome{"XDG_CONFIG_HOME"};
  ScopedEnvironment home{"HOME"};
};

TEST_P(SystemDirectoryTest, IsTheUsersConfigurationFolder) {
  const Case& c = GetParam();
  // Unset and empty are different inputs: null removes the variable, while "" sets it to an empty
  // value, which the EmptyConfigHome row depends on.
  c.configHome ? configHome.set(c.configHome) : configHome.unset();
  c.home ? home.set(c.home) : home.unset();
  char buffer[256];
  // With no zero byte in the buffer beforehand, the string comparisons below succeed only if the
  // call writes its own terminator.
  std::memset(buffer, 'x', sizeof buffer);
  const uint32_t length = SystemDirectory(buffer, sizeof buffer);
  if (c.expected == nullptr) {
    EXPECT_EQ(length, 0u);
    return;
  }
  EXPECT_EQ(length, std::strlen(c.expected));
  EXPECT_STREQ(buffer, c.expected);
  EXPECT_EQ(SystemDirectorySeparator(buffer), '/');
}

// An absolute XDG_CONFIG_HOME is taken as it stands. If it is unset, empty or relative, HOME plus
// /.config answers, so /home/u gives /home/u/.config. If HOME is relative or unset as well, there
// is no directory and the length is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SystemDirectoryTest,
    ::testing::Values(Case{"ConfigHome", "/cfg/home", "/home/u", "/cfg/home"},
                      Case{"HomeConfig", nullptr, "/home/u", "/home/u/.config"},
                      Case{"EmptyConfigHome", "", "/home/u", "/home/u/.config"},
                      // Relative values are invalid for these variables.
                      Case{"RelativeConfigHome", "cfg", "/home/u", "/home/u/.config"},
                      Case{"RelativeHome", nullptr, "home", nullptr},
                      Case{"Neither", nullptr, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The result has two meanings. Ten characters and the terminator need 11 bytes, so a size of 10
// answers 11, counting the terminator, and leaves the buffer as it was. A size of 11 answers 10,
// the length without the terminator. A caller recognises failure by a result that is not below the
// size it passed.
TEST(SystemDirectory, TooSmallABufferGetsNothingAndTheSizeItWouldNeed) {
  ScopedEnvironment configHome{"XDG_CONFIG_HOME"};
  configHome.set("/abcdefghi");  // 10 characters
  char buffer[16];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(SystemDirectory(buffer, 10), 11u);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(SystemDirectory(buffer, 11), 10u);
  EXPECT_STREQ(buffer, "/abcdefghi");
}

#endif

}  // namespace
