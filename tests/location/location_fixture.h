// A fixture that runs file location directly on a services context of its
// own, obtained from the reference host as a scripting instance obtains
// it, with a preferences folder of the test's own where the
// platform lets us choose it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/services.h"
#include "host/file2.h"
#include "lingo_calls.h"
#include "location/file_location.h"
#include "location/system_directory.h"
#include "tests/support/error_code_printer.h"
#include "tests/support/scoped_environment.h"
#include "valuetext/value_text.h"

class LocationTest : public LingoTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  const Services& services() const { return services_; }

  struct Located {
    ErrorCode code;
    HostFile2* file2;
  };
  // Runs file location for method with these arguments (value text; the
  // first is the file name as UTF-8 text). The file2 interface, if any,
  // is released by the fixture at the end of the test.
  Located locate(int32_t method, const std::string& fileName,
                 std::vector<std::string> otherArgs = {});
  // The same with argument values that stay the caller's.
  Located locate(int32_t method, std::vector<HostValue>& args);

  // The path that file2 was bound to, as the call log shows it; empty if
  // it was never bound.
  std::string boundPath();
  // How the call log writes the binding of file2 to this path.
  static std::string bindingOf(std::string_view path) {
    return "file2.SetPath(" + valuetext::QuoteText(path) + ")";
  }

  // The directory that stands for the system directory, and the path of a
  // file name in it.
  std::string systemDirectory() const { return systemDirectory_; }
  std::string inPreferencesFolder(std::string_view name) const;

  // The variables that choose the preferences folder where it is the
  // user's configuration folder; on Windows the real system directory
  // answers and these change nothing.
  ScopedEnvironment configHome{"XDG_CONFIG_HOME"};
  ScopedEnvironment home{"HOME"};

 private:
  std::string systemDirectory_;
  std::vector<HostFile2*> file2s_;
  Services services_;
};
