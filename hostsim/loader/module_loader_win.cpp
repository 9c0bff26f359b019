// Loading a library on Windows: LoadLibraryW and GetProcAddress. Paths are
// UTF-8 outside this file and UTF-16 towards the system.
#include <windows.h>

#include <string>
#include <vector>

#include "hostsim/loader/platform_library.h"

namespace loader::platform {

namespace {

// The empty string stands for failure too: MB_ERR_INVALID_CHARS makes the first call return 0 for
// malformed UTF-8. OpenLibrary relies on this to refuse such a path.
std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call only measures. With an explicit size the count has no terminator, so "é", two
  // bytes, gives a length of 1 and the string needs no trimming.
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
  return wide;
}

// The reverse of Widen, in the same two steps. With flags 0 an unpaired surrogate is replaced
// instead of failing the call, so odd file names still give text.
std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

std::string SystemMessage(DWORD code) {
  wchar_t* message = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
  // pointer. IGNORE_INSERTS keeps placeholders such as %1 as they are, since no arguments are
  // passed for them.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  // The text is copied before LocalFree releases the system's buffer. On failure message is still
  // null, which LocalFree accepts.
  std::wstring text = length > 0 ? std::wstring(message, length) : std::wstring();
  LocalFree(message);
  // System messages end in a line break, which would split the caller's report.
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
    text.pop_back();
  }
  std::string reason = Narrow(text);
  // A code without a message still gives a reason, for example "error 126".
  if (reason.empty()) reason = "error " + std::to_string(code);
  return reason;
}

// The full path of a file name, so that LoadLibraryW never looks it up in
// the search path (which could find another file of the same name).
std::wstring FullPath(const std::wstring& path) {
  // This length counts the terminator, while the second call's result does not: for "C:\a.dll"
  // they are 9 and 8.
  const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  // A result that no longer fits, as when the current directory changes between the calls, leaves
  // the buffer unusable, so the path is returned as given.
  if (written == 0 || written >= length) return path;
  full.resize(written);
  return full;
}

}  // namespace

void* OpenLibrary(const std::string& path, std::string* error) {
  const std::wstring wide = Widen(path);
  if (wide.empty()) {
    *error = "the path is not valid UTF-8 text";
    return nullptr;
  }
  // No "cannot load" dialog box from the system; the caller reports it.
  const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE library = LoadLibraryW(FullPath(wide).c_str());
  // Read before SetErrorMode, because a later system call may overwrite the thread's last error.
  const DWORD code = GetLastError();
  // The error mode belongs to the whole process, so the earlier one is put back on success and
  // failure alike.
  SetErrorMode(previousMode);
  if (library == nullptr) *error = SystemMessage(code);
  return reinterpret_cast<void*>(library);
}

void* FindFunction(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

std::string ExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A length equal to the buffer's size means that the path was cut off, so only a smaller one
    // is accepted. Otherwise the buffer doubles, from 260 to 520 and so on.
    if (length < buffer.size()) return Narrow(std::wstring(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

const char* PathSeparators() { return "\\/"; }

}  // namespace loader::platform
