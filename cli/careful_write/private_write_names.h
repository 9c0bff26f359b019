// The names a write of the command puts beside the file it replaces: a
// private folder, made fresh for each write, that holds the new file until
// it takes the old one's place, and on Windows the fixed-name file that
// writers lock. The folder's name is a short fixed prefix and the six
// characters mkdtemp chooses, never the file's own name, so that it fits
// beside a file whose name takes all 255 bytes. Both begin with a dot, so a
// shell's * leaves them out.
#pragma once

#include <string_view>

namespace cli {

inline constexpr std::string_view kPrivateFolderPrefix = ".stashbox-";
inline constexpr std::string_view kPrivateFileName = "new";
inline constexpr std::string_view kWriteLockFileName = ".stashbox.lock";
// The first thing a write makes in its private folder: a file that the
// write holds locked while it runs, holding this line. A folder is the
// command's own only with its mark; its lock, free, tells that its writer
// is gone.
inline constexpr std::string_view kPrivateMarkName = "mark";
inline constexpr std::string_view kPrivateMarkLine = "stashbox private folder\n";
// Private folders in the temporary folder (the -o spare, edit's text).
inline constexpr std::string_view kTemporaryFolderPrefix = "stashbox-";
// The byte both builds lock on the file itself: past the end of any file
// a 32-bit host can load (Windows' locks keep out reads and writes of the
// bytes they cover) and below 2^31, the most Wine maps to a system lock.
inline constexpr long long kFileLockOffset = 0x7FFFFFF0;

// A private folder's name: the prefix and six letters or digits. A killed
// write can leave such a folder behind; check does not take it for the
// user's files and the next write in the same folder removes it.
bool IsLeftoverPrivateFolder(std::string_view name);
// The same for a folder of ours in the temporary folder.
bool IsTemporaryFolderName(std::string_view name);

// A name of the writers' own: a private folder or the lock file.
bool IsPrivateWriteName(std::string_view name);

}  // namespace cli
