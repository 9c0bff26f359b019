// Windows: every system call that the careful write makes on a file or a
// folder, called through one table so that a test can make any of them
// fail in-process, as the Linux build's (system_calls_posix.h). Include
// after <windows.h>.
#pragma once

#include <windows.h>

namespace cli {

// Each entry has the signature and calling convention (WINAPI) of the function it is named after,
// so the system's address and a test's function both fit without a cast. An entry added or moved
// here must move in the table's initialiser too, which goes by position.
struct WindowsCarefulCalls {
  // Failure is INVALID_HANDLE_VALUE, not null, so a test's function that plays one must return
  // that value.
  HANDLE(WINAPI* CreateFileW)
  (LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
   DWORD flags, HANDLE model);
  BOOL(WINAPI* ReadFile)(HANDLE file, LPVOID buffer, DWORD size, LPDWORD got, LPOVERLAPPED at);
  BOOL(WINAPI* WriteFile)
  (HANDLE file, LPCVOID buffer, DWORD size, LPDWORD put, LPOVERLAPPED at);
  BOOL(WINAPI* FlushFileBuffers)(HANDLE file);
  BOOL(WINAPI* SetFilePointerEx)(HANDLE file, LARGE_INTEGER to, PLARGE_INTEGER at, DWORD from);
  // Cuts or extends the file at its current position, so SetFilePointerEx has to come first to
  // choose the new length.
  BOOL(WINAPI* SetEndOfFile)(HANDLE file);
  BOOL(WINAPI* GetFileSizeEx)(HANDLE file, PLARGE_INTEGER size);
  BOOL(WINAPI* GetFileInformationByHandle)(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info);
  // Failure is INVALID_FILE_ATTRIBUTES, unlike the BOOL entries, where it is FALSE; a 0 here would
  // read as a success with no attribute bit set.
  DWORD(WINAPI* GetFileAttributesW)(LPCWSTR name);
  BOOL(WINAPI* SetFileAttributesW)(LPCWSTR name, DWORD attributes);
  BOOL(WINAPI* MoveFileExW)(LPCWSTR from, LPCWSTR to, DWORD flags);
  // A failure can come after part of the work, with the replaced file already moved to its backup
  // name, so FALSE alone does not prove that both names are as they were.
  BOOL(WINAPI* ReplaceFileW)
  (LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
   LPVOID reserved);
  // low and high are the halves of one 64-bit length, so low 0 with high 1 covers 4294967296
  // bytes. The start of the range comes from the OVERLAPPED, which must therefore be given.
  BOOL(WINAPI* LockFileEx)
  (HANDLE file, DWORD flags, DWORD reserved, DWORD low, DWORD high, LPOVERLAPPED at);
  // The range must be exactly one that was locked; part of a locked range cannot be released.
  BOOL(WINAPI* UnlockFileEx)
  (HANDLE file, DWORD reserved, DWORD low, DWORD high, LPOVERLAPPED at);
  BOOL(WINAPI* CreateDirectoryW)(LPCWSTR name, LPSECURITY_ATTRIBUTES security);
  BOOL(WINAPI* DeleteFileW)(LPCWSTR name);
  BOOL(WINAPI* RemoveDirectoryW)(LPCWSTR name);
};

// The table in use; a test may change its entries and must put them back.
WindowsCarefulCalls& CarefulCalls();
// Puts every entry back as the system has it.
void RestoreCarefulCalls();

// The careful write's Windows files call these, never the system directly.
namespace sys {
// The entry is read from the table at each call, so a test's change counts from the next call on.
// A call written without sys:: would also compile in this namespace, but reach the system's
// function past the table.
inline HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                          DWORD disposition, DWORD flags, HANDLE model) {
  return CarefulCalls().CreateFileW(name, access, share, security, disposition, flags, model);
}
// Nothing runs after the entry returns, here and in the other wrappers, so GetLastError still
// tells the caller about this call.
inline BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD got, LPOVERLAPPED at) {
  return CarefulCalls().ReadFile(file, buffer, size, got, at);
}
inline BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD put, LPOVERLAPPED at) {
  return CarefulCalls().WriteFile(file, buffer, size, put, at);
}
inline BOOL FlushFileBuffers(HANDLE file) { return CarefulCalls().FlushFileBuffers(file); }
inline BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER to, PLARGE_INTEGER at, DWORD from) {
  return CarefulCalls().SetFilePointerEx(file, to, at, from);
}
inline BOOL SetEndOfFile(HANDLE file) { return CarefulCalls().SetEndOfFile(file); }
inline BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
  return CarefulCalls().GetFileSizeEx(file, size);
}
inline BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info) {
  return CarefulCalls().GetFileInformationByHandle(file, info);
}
inline DWORD GetFileAttributesW(LPCWSTR name) { return CarefulCalls().GetFileAttributesW(name); }
inline BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes) {
  return CarefulCalls().SetFileAttributesW(name, attributes);
}
inline BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  return CarefulCalls().MoveFileExW(from, to, flags);
}
inline BOOL ReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                         LPVOID exclude, LPVOID reserved) {
  return CarefulCalls().ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
}
inline BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD low, DWORD high,
                       LPOVERLAPPED at) {
  return CarefulCalls().LockFileEx(file, flags, reserved, low, high, at);
}
inline BOOL UnlockFileEx(HANDLE file, DWORD reserved, DWORD low, DWORD high, LPOVERLAPPED at) {
  return CarefulCalls().UnlockFileEx(file, reserved, low, high, at);
}
inline BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES security) {
  return CarefulCalls().CreateDirectoryW(name, security);
}
inline BOOL DeleteFileW(LPCWSTR name) { return CarefulCalls().DeleteFileW(name); }
inline BOOL RemoveDirectoryW(LPCWSTR name) { return CarefulCalls().RemoveDirectoryW(name); }
}  // namespace sys

}  // namespace cli
