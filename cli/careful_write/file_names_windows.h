// Windows: what the careful write asks of a name before it writes there.
// Paths are UTF-8.
#pragma once

#include <string>

#include "cli/careful_write/system_failure.h"

namespace cli {

// A name that Windows takes for a device whatever folder it stands in
// (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$), with
// or without an extension: "aux.sbx" is the serial port too.
bool IsReservedDeviceName(const std::string& path);

// The whole path of `path`, as Windows resolves a relative one.
std::wstring FullPath(const std::wstring& path);

// Where a handle's file is, symbolic links followed (GetFinalPathNameByHandle),
// in the form a user gives it ("C:\...", "\\server\share\...").
bool FinalPathOf(void* handle, std::wstring* path);

// Whether two whole paths name the same place; Windows names ignore case.
bool SamePath(const std::wstring& a, const std::wstring& b);

// Whether the file at `path` has more than one hard link.
bool HasOtherNames(const std::string& path);

// Whether the program runs under Wine, whose ReplaceFileW is not the one
// step it is on Windows.
bool RunsUnderWine();

// A Windows error as the careful write's failure: errno where one fits
// (access denied EACCES, a full disk ENOSPC, another program holding the
// file EBUSY, ...), else Windows' own error.
SystemFailure WindowsFailure(unsigned long error, std::string operation, Left left = Left::kUnsaid);
// Why this user may not write the existing file at `path`, where a
// read-only attribute may be why.
std::string NotWritableText(const std::string& path);

}  // namespace cli
