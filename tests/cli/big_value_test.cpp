// A value larger than the strict host's 256 MiB saves and loads through
// the command, whose host takes its memory limit from the machine and the
// file format (hostsim/memory_limit.h).
#include <gtest/gtest.h>

#include <string>

#include "hostsim/memory_limit.h"
#include "tests/cli/run_command.h"

namespace {

using cli_test::CommandRun;
using cli_test::runStashbox;

TEST(BigValueTest, A300MegabyteStringSavesAndLoads) {
  constexpr size_t kBytes = 300u << 20;
  // The command holds the value's text, the host's string and the file's
  // bytes at once, and more again on the way back: about five times the
  // value, which a 32-bit build cannot address.
  if (sizeof(void*) < 8) GTEST_SKIP() << "a 32-bit program's memory is at most 1 GiB of handles";
  if (hostsim::LeanMemoryLimit().bytes < 2 * kBytes) {
    GTEST_SKIP() << "the machine's memory gives a limit below twice the value";
  }
  TempDir folder;
  const std::string file = folder.file("big.sbx");
  const std::string text = "\"" + std::string(kBytes, 'a') + "\"";
  const CommandRun save = runStashbox({"save", file, "-"}, text);
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_EQ(std::filesystem::file_size(cli_test::PathFromUtf8(file)), 12 + 8 + kBytes + 1);

  const CommandRun load = runStashbox({"load", file});
  ASSERT_EQ(load.status, 0) << load.err;
  EXPECT_EQ(load.out.size(), text.size() + 1);
  EXPECT_TRUE(load.out == text + "\n") << "the loaded text differs";
}

}  // namespace
