/*
 * Knows the writers' own names by their text alone; nothing on disk is looked at, so a match does
 * not prove who made the folder.
 */
#include "cli/careful_write/private_write_names.h"

#include <algorithm>

namespace cli {
namespace {

// mkdtemp's six characters (and ours on Windows).
constexpr size_t kRandomPart = 6;

// Plain ASCII ranges, so the locale has no say as it would with isalnum.
bool IsLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

bool IsLeftoverPrivateFolder(std::string_view name) {
  // Exactly 10 + 6 = 16 characters, as in ".stashbox-a1B2c3"; without this test a bare prefix
  // would pass, since all_of is true of nothing.
  if (name.size() != kPrivateFolderPrefix.size() + kRandomPart) return false;
  if (name.substr(0, kPrivateFolderPrefix.size()) != kPrivateFolderPrefix) return false;
  const std::string_view random = name.substr(kPrivateFolderPrefix.size());
  return std::all_of(random.begin(), random.end(), IsLetterOrDigit);
}

bool IsTemporaryFolderName(std::string_view name) {
  // Here 9 + 6 = 15, so no name passes both tests.
  if (name.size() != kTemporaryFolderPrefix.size() + kRandomPart) return false;
  if (name.substr(0, kTemporaryFolderPrefix.size()) != kTemporaryFolderPrefix) return false;
  const std::string_view random = name.substr(kTemporaryFolderPrefix.size());
  return std::all_of(random.begin(), random.end(), IsLetterOrDigit);
}

bool IsPrivateWriteName(std::string_view name) {
  return name == kWriteLockFileName || IsLeftoverPrivateFolder(name);
}

}  // namespace cli
