// Windows: the narrow argv is in the ANSI code page and loses characters,
// so the arguments come from the wide command line; the C runtime would
// turn "\n" into "\r\n" unless the streams are binary.
// <shellapi.h> builds on <windows.h>, so the order stays.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <random>

#include "cli/platform/console_output_windows.h"
#include "cli/platform/platform.h"
#include "cli/platform/wide_text_windows.h"

namespace cli {
namespace {

std::string ToUtf8(const wchar_t* wide) { return Utf8FromWide(wide); }

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  args.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) args.push_back(ToUtf8(wide[i]));
  LocalFree(wide);
  return args;
}

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
  WriteConsolesInWholeStrings();
}

std::string MakePrivateFolder() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) return {};
  // The temporary folder is the user's own; a name that exists already is
  // never taken over.
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::wstring folder = std::wstring(base) + L"stashbox-" +
                                std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(random());
    if (CreateDirectoryW(folder.c_str(), nullptr)) return ToUtf8(folder.c_str());
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

}  // namespace cli
