/*
 * Gives each test its own services context, runs LocateFile on call records built by hand, and
 * reads the outcome back from the host's call log. SetUp obtains the services and notes the system
 * directory. Each locate call adds the file2 it receives, if any, to a list, which TearDown
 * releases before the services and the base fixture go.
 */
#include "location_fixture.h"

#include <filesystem>

void LocationTest::SetUp() {
  LingoTest::SetUp();
  ASSERT_EQ(ObtainServices(host.callback(), &services_), kStatusOk);
  host.log().clear();
#ifndef _WIN32
  const std::filesystem::path prefs = dir.path() / "prefs";
  std::filesystem::create_directory(prefs);
  // Must come before SystemDirectory is called below, because that answer depends on this
  // variable.
  configHome.set(Utf8FromPath(prefs));
#endif
  char buffer[256] = {};
  const uint32_t length = SystemDirectory(buffer, sizeof buffer);
  // Zero means no directory, and a result of at least the buffer size means the path did not fit,
  // so both are ruled out before the bytes are used.
  ASSERT_GT(length, 0u);
  ASSERT_LT(length, sizeof buffer);
  systemDirectory_.assign(buffer, length);
}

void LocationTest::TearDown() {
  for (HostFile2* file2 : file2s_) file2->Release();
  file2s_.clear();
  ReleaseServices(&services_);
  LingoTest::TearDown();
}

LocationTest::Located LocationTest::locate(int32_t method, std::vector<HostValue>& args) {
  CallInfo info{};
  info.methodIndex = method;
  info.result = kVoidValue;
  info.argCount = static_cast<int32_t>(args.size());
  info.args = args.empty() ? nullptr : args.data();
  char name[kNameBufferSize];
  HostFile2* file2 = nullptr;
  // Where each method's options stand: savePropsToDisk(file, value,
  // options), loadPropsFromDisk(file, options).
  const int32_t optionsPosition = method == Lingo::kSave ? 2 : 1;
  const ErrorCode code = LocateFile(services_, &info, optionsPosition, &file2, name);
  if (file2 != nullptr) file2s_.push_back(file2);
  return {code, file2};
}

LocationTest::Located LocationTest::locate(int32_t method, const std::string& fileName,
                                           std::vector<std::string> otherArgs) {
  std::vector<HostValue> args = {lingo.fileName(fileName)};
  for (const std::string& text : otherArgs) args.push_back(host.parse(text));
  const Located located = locate(method, args);
  for (HostValue& arg : args) host.release(arg);
  return located;
}

std::string LocationTest::boundPath() {
  const std::vector<std::string> bindings = host.log().matching("file2.SetPath");
  // When file2 was bound more than once, the latest binding counts.
  return bindings.empty() ? std::string() : bindings.back();
}

std::string LocationTest::inPreferencesFolder(std::string_view name) const {
#ifdef _WIN32
  // In a path such as C:\Windows the character at index 2 is the separator; at() throws if the
  // path is shorter than that.
  const char separator = systemDirectory_.at(2);
#else
  const char separator = '/';
#endif
  return systemDirectory_ + separator + std::string(name);
}
