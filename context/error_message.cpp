/*
 * Turns a result code into its fixed English text by searching a small table, and has the host
 * make a Lingo string of it. A code without a row gets the fallback text, so the lookup never
 * gives null.
 */
#include "context/error_message.h"

namespace {

// The text is a string literal that lives as long as the program, so nobody frees it.
struct Message {
  ErrorCode code;
  const char* text;
};

// These texts reach scripts and never change. 9000, 9003 and -11 have no
// message of their own.
constexpr Message kMessages[] = {
    {error::kListAccess, "list access error"},
    {error::kListAppend, "problem appending to list"},
    {error::kFromLingo, "could not convert from Lingo value"},
    {error::kToLingo, "could not convert to Lingo value"},
    {error::kRead, "read error"},
    {error::kDeleteFile, "could not delete existing file (in use?)"},
    {error::kCreateFile, "could not create file"},
    {error::kSetPathnameSpec, "could not set pathname spec"},
    {error::kOpenStream, "problem opening stream"},
    {error::kWriteHeader, "problem writing to stream"},
    {error::kPositionStream, "problem positioning stream"},
    {error::kGetStreamPosition, "problem getting stream position"},
    {error::kWrite, "write error"},
    {error::kFileVersion, "wrong file version"},
    {error::kHeaderSize, "header size incorrect"},
    {error::kCreateFile2, "failed to create file2 interface"},
    {error::kCreatePathname, "failed to create pathname interface"},
    {error::kCreateFileObject, "failed to create file interface"},
    {error::kCreateStream, "failed to create stream interface"},
    {error::kResolvePath, "could not resolve path"},
    {error::kFileNotFound, "file not found"},
};

constexpr const char* kUnknownError = "unknown error";

}  // namespace

// The first matching row wins. For example, 7000 gives "wrong file version", while 0 and 9000 run
// past the last row to the fallback.
const char* ErrorMessageText(ErrorCode code) {
  for (const Message& message : kMessages) {
    if (message.code == code) return message.text;
  }
  return kUnknownError;
}

// Needs services.value to be set, so ObtainServices must have succeeded first.
HostStatus ErrorMessage(const Services& services, ErrorCode code, HostValue* result) {
  services.value->MakeStringValue(ErrorMessageText(code), result);
  return kStatusOk;
}
