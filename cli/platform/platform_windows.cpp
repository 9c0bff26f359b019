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

namespace {

// Last in the chain of handlers (a write's own removes its folder first).
BOOL WINAPI EndOnControl(DWORD /*event*/) {
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  return TRUE;
}

}  // namespace

void SetUpSignals() { SetConsoleCtrlHandler(EndOnControl, TRUE); }

std::string TemporaryFolderPath() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) return {};
  std::wstring folder(base, length);
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return ToUtf8(folder.c_str());
}

}  // namespace cli
