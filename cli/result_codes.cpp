/*
 * Decides whether an integer is a result code by searching a fixed table.
 */
#include "cli/result_codes.h"

#include <algorithm>
#include <array>

#include "scripting/error_code.h"

namespace cli {
namespace {

// The array takes its length from the list, and its order does not matter to the search. A code
// missing here would be read as an ordinary integer value.
constexpr std::array kResultCodes = {
    error::kListAccess,     error::kListAppend,
    error::kFromLingo,      error::kToLingo,
    error::kRead,           error::kDeleteFile,
    error::kCreateFile,     error::kSetPathnameSpec,
    error::kOpenStream,     error::kWriteHeader,
    error::kPositionStream, error::kGetStreamPosition,
    error::kWrite,          error::kFileVersion,
    error::kHeaderSize,     error::kCreateFile2,
    error::kCreatePathname, error::kCreateFileObject,
    error::kCreateStream,   error::kMemory,
    error::kResolvePath,    error::kFileNotFound,
    error::kPathTooLong,    error::kNoSystemDirectory,
};

}  // namespace

bool isResultCode(int32_t number) {
  // A number that matches no entry leaves the search at end(), which gives false.
  return std::find(kResultCodes.begin(), kResultCodes.end(), ErrorCode(number)) !=
         kResultCodes.end();
}

}  // namespace cli
