#include <windows.h>

#include <string>

#include "cli/editor.h"

namespace cli {
namespace {

std::wstring Wide(const std::string& utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                       nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string Setting(const wchar_t* name) {
  wchar_t value[4096];
  const DWORD length = GetEnvironmentVariableW(name, value, 4096);
  if (length == 0 || length >= 4096) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, value, static_cast<int>(length), nullptr, 0,
                                       nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, value, static_cast<int>(length), utf8.data(), size, nullptr,
                      nullptr);
  return utf8;
}

}  // namespace

std::string EditorCommand() {
  for (const wchar_t* name : {L"VISUAL", L"EDITOR"}) {
    if (const std::string value = Setting(name); !value.empty()) return value;
  }
  return "notepad";
}

bool RunEditor(const std::string& command, const std::string& file, int* status,
               std::string* problem) {
  // cmd expands %NAME% even inside quotes, and a quote would end the
  // file's argument: such a name is refused rather than reinterpreted.
  if (file.find_first_of("%\"") != std::string::npos) {
    *problem = "the temporary file's name " + file + " cannot be passed through cmd";
    return false;
  }
  // cmd /s takes the text between the first and the last quote as the
  // command line, the file quoted as one argument.
  std::wstring line = L"cmd.exe /d /s /c \"" + Wide(command) + L" \"" + Wide(file) + L"\"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    *problem = "cannot start cmd.exe (Windows error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  *status = static_cast<int>(code);
  return true;
}

}  // namespace cli
