/*
 * Opens one existing file, takes an exclusive lock of one byte in it and rewrites its bytes
 * through the same handle. Lock has to succeed before Write, which uses the handle that Lock left
 * open. The destructor closes that handle, also after a Lock that opened the file but could not
 * lock it. Failures come back as false, with the Windows error number in *problem.
 */
#include <windows.h>

#include "cli/careful_write/private_write_names.h"
#include "tests/cli/held_file.h"

struct HeldFile::Handle {
  HANDLE file = INVALID_HANDLE_VALUE;
};

namespace {

std::string ErrorText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": Windows error " + std::to_string(GetLastError());
}

}  // namespace

HeldFile::HeldFile() : handle_(std::make_unique<Handle>()) {}

HeldFile::~HeldFile() {
  if (handle_->file != INVALID_HANDLE_VALUE) CloseHandle(handle_->file);  // and its lock
}

bool HeldFile::Lock(const std::string& path, std::string* problem) {
  // Opened and locked as the Windows command's writers do
  // (cli/careful_write/locked_file_windows.cpp).
  handle_->file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_->file == INVALID_HANDLE_VALUE) {
    *problem = ErrorText("cannot open", path);
    return false;
  }
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(cli::kFileLockOffset);
  if (!LockFileEx(handle_->file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                  &at)) {
    *problem = ErrorText("cannot lock", path);
    return false;
  }
  return true;
}

bool HeldFile::Write(const std::string& bytes, std::string* problem) {
  DWORD written = 0;
  // The handle keeps its position between calls, so without the rewind a second Write would land
  // after the first. SetEndOfFile cuts where WriteFile stopped: 10 bytes written over 25 leave a
  // file of 10.
  if (SetFilePointer(handle_->file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !WriteFile(handle_->file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                 nullptr) ||
      written != bytes.size() || !SetEndOfFile(handle_->file)) {
    *problem = ErrorText("cannot write", "the file");
    return false;
  }
  return true;
}
