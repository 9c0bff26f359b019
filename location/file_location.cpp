// File location, the first step of every save and load: the file-name
// argument and the #prefsFolder option become a host file2 interface bound
// to the file's path.
#include "location/file_location.h"

#include <cstring>

#include "host/file.h"
#include "host/ids.h"
#include "location/system_directory.h"

namespace {

constexpr int kPathBufferSize = 256;

// What the step holds until its end, given back in this order on every
// path: the pathname, the file object, the #prefsFolder entry. The file2
// interface is the caller's and is never released here.
class Held {
 public:
  explicit Held(HostValueInterface* values) : values_(values) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    releasePathname();
    if (file != nullptr) file->Release();
    releasePrefsEntry();
  }

  void releasePathname() {
    if (pathname != nullptr) pathname->Release();
    pathname = nullptr;
  }
  void releasePrefsEntry() {
    if (holdsPrefsEntry) values_->ReleaseValue(&prefsEntry);
    holdsPrefsEntry = false;
  }

  HostPathname* pathname = nullptr;
  HostFile* file = nullptr;
  HostValue prefsEntry{};
  bool holdsPrefsEntry = false;

 private:
  HostValueInterface* values_;
};

// The first argument's text, converted into the 256-byte name buffer. A
// name that does not fit would be cut to the name of another file, so it
// is refused rather than truncated. A text that fills the buffer may have
// been cut: only then is the host asked once more, with one byte more room,
// to tell a name of 255 bytes from a longer one.
ErrorCode ReadFileName(const Services& services, const CallInfo* call,
                       char (&name)[kNameBufferSize]) {
  // Without a file name there is nothing to locate; nothing beyond the
  // argument count is read.
  if (call->argCount < 1 || call->args == nullptr) return error::kResolvePath;
  services.value->ValueToText(&call->args[0], name, kNameBufferSize);  // status not looked at
  name[kNameBufferSize - 1] = '\0';
  if (std::strlen(name) < kNameBufferSize - 1) return error::kOk;

  char longer[kNameBufferSize + 1] = {};
  services.value->ValueToText(&call->args[0], longer, sizeof longer);
  longer[kNameBufferSize] = '\0';
  if (std::strlen(longer) >= kNameBufferSize) return error::kPathTooLong;
  return error::kOk;
}

// Looks for the #prefsFolder entry in the options, if the call has any.
// Only the entry's presence counts: its value is never examined, so
// #prefsFolder: 0 selects the folder as #prefsFolder: 1 does.
bool FindPrefsFolderOption(const Services& services, const CallInfo* call, int32_t optionsPosition,
                           Held& held) {
  // The options count only as the call's last argument.
  if (call->argCount != optionsPosition + 1) return false;
  const HostValue* options = &call->args[optionsPosition];
  ValueType type = kTypeVoid;
  services.value->GetValueType(options, &type);  // status not looked at
  if (type != kTypePropList) return false;
  // A symbol value holds no counted data, so the key needs no release.
  HostValue key{};
  services.value->MakeSymbolValue(services.symPrefsFolder, &key);
  if (services.list->GetProperty(options, &key, &held.prefsEntry) != kStatusOk) return false;
  held.holdsPrefsEntry = true;
  return true;
}

// Puts the system directory and a separator in front of the name.
ErrorCode PlaceInPreferencesFolder(const Services& services, Held& held,
                                   char (&name)[kNameBufferSize]) {
  // Only made for the host's sake; nothing is called on it.
  void* file = nullptr;
  services.callback->CreateInstance(&kFileClassId, &kFileInterfaceId, &file);
  held.file = static_cast<HostFile*>(file);
  if (held.file == nullptr) return error::kCreateFileObject;

  char path[kPathBufferSize];
  const uint32_t directoryLength = SystemDirectory(path, sizeof path);
  if (directoryLength == 0) return error::kNoSystemDirectory;
  const size_t nameLength = std::strlen(name);
  // Directory, separator, name and terminating zero in at most 256 bytes.
  if (nameLength + directoryLength + 1 >= kPathBufferSize) return error::kPathTooLong;

  const char separator = SystemDirectorySeparator(path);
  path[directoryLength] = separator;
  std::memcpy(path + directoryLength + 1, name, nameLength + 1);
  std::memcpy(name, path, directoryLength + 1 + nameLength + 1);
  held.releasePrefsEntry();
  return error::kOk;
}

}  // namespace

ErrorCode LocateFile(const Services& services, const CallInfo* call, int32_t optionsPosition,
                     HostFile2** file2, char (&name)[kNameBufferSize]) {
  const ErrorCode nameCode = ReadFileName(services, call, name);
  if (nameCode != error::kOk) return nameCode;

  Held held(services.value);
  if (FindPrefsFolderOption(services, call, optionsPosition, held)) {
    const ErrorCode placed = PlaceInPreferencesFolder(services, held, name);
    if (placed != error::kOk) return placed;
  }

  void* created = nullptr;
  services.callback->CreateInstance(&kFile2ClassId, &kFile2InterfaceId, &created);
  *file2 = static_cast<HostFile2*>(created);
  if (*file2 == nullptr) return error::kCreateFile2;

  (*file2)->NewPathname(&held.pathname);
  if (held.pathname == nullptr) return error::kCreatePathname;

  // Only the check's answer is looked at, and only its "file not found".
  HostPathname* pathname = held.pathname;
  pathname->SetFromText(name, -1, 0, 0);
  pathname->GetText(name, kNameBufferSize, 0);
  name[kNameBufferSize - 1] = '\0';  // a host that fills the buffer leaves no zero
  pathname->PathnameStep();
  if (pathname->Check(0) == kStatusFileNotFound) return error::kFileNotFound;
  pathname->TextStep(name);

  const HostStatus bound = (*file2)->SetPath(pathname);
  held.releasePathname();
  // The host's status of binding the path is this step's result as it is.
  return ErrorCode::FromHostStatus(bound);
}
