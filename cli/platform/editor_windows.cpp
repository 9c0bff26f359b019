#include <windows.h>

#include <string>

#include "cli/platform/editor.h"
#include "cli/platform/wide_text_windows.h"

namespace cli {
namespace {

std::string Setting(const wchar_t* name) {
  wchar_t value[4096];
  const DWORD length = GetEnvironmentVariableW(name, value, 4096);
  if (length == 0 || length >= 4096) return {};
  return Utf8FromWide(std::wstring(value, length));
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
  std::wstring line = L"cmd.exe /d /s /c \"" + WideFromUtf8(command) + L" \"" + WideFromUtf8(file) + L"\"\"";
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
