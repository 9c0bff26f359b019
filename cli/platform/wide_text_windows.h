// Windows takes text as UTF-16; the command keeps it as UTF-8.
#pragma once

#include <string>

namespace cli {

std::wstring WideFromUtf8(const std::string& utf8);
std::string Utf8FromWide(const std::wstring& wide);
// The system's message for a GetLastError code, without its line end.
std::string WindowsErrorText(unsigned long error);

}  // namespace cli
