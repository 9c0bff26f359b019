// Lingo calls through the module, in-process: a scripting interface from
// the module's DllGetInterface on the reference host's xtra instance, and
// Call through the host's driver of Lingo calls, with arguments written as
// value text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/interfaces.h"
#include "host/value.h"
#include "host_fixture.h"
#include "hostsim/host.h"
#include "hostsim/lingo_driver.h"
#include "temp_dir.h"

class Lingo {
 public:
  static constexpr int32_t kSave = 0;      // savePropsToDisk
  static constexpr int32_t kLoad = 1;      // loadPropsFromDisk
  static constexpr int32_t kGetError = 2;  // stashBoxGetError

  explicit Lingo(hostsim::Host& host) : host_(host) {}
  ~Lingo() { close(); }
  Lingo(const Lingo&) = delete;
  Lingo& operator=(const Lingo&) = delete;

  // Obtains the scripting interface; DllGetInterface's status.
  HostStatus open();
  // Releases it.
  void close();
  HostScriptingInterface* scripting() { return scripting_ ? scripting_->get() : nullptr; }

  // Runs method(args...) through Call (opening first if need be). The
  // arguments are value text, released after the call; the result holds
  // one reference for the caller.
  HostValue call(int32_t method, std::initializer_list<std::string_view> argTexts);
  // The same with values that stay the caller's.
  HostValue call(int32_t method, std::span<const HostValue> args);
  // The same, with what the call came to (hostsim/lingo_driver.h).
  hostsim::LingoResult run(int32_t method, std::span<const HostValue> args);
  // What the last Call answered.
  HostStatus lastStatus() const { return lastStatus_; }

  // Each gives the value text of the result ("VOID", "9002", "[#a: 1]")
  // and releases it. The file name is UTF-8 text.
  std::string save(std::string_view file, std::string_view valueText,
                   std::optional<std::string_view> optionsText = std::nullopt);
  std::string load(std::string_view file,
                   std::optional<std::string_view> optionsText = std::nullopt);
  // The message for a code, as UTF-8 text (the value text when the result
  // is no string).
  std::string getError(int32_t code);

  // A string value of a UTF-8 file name, holding one reference.
  HostValue fileName(std::string_view file);

 private:
  std::string callAndPrint(int32_t method, std::span<const HostValue> args);

  hostsim::Host& host_;
  std::unique_ptr<hostsim::ScriptingInstance> scripting_;
  HostStatus lastStatus_ = kStatusOk;
};

// A test that makes Lingo calls: the scripting interface is made after the
// ledger's baseline and given back before the check, so the module's own
// references are checked too. The call log starts empty; `dir` is a fresh
// folder for the test's files.
class LingoTest : public HostTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  TempDir dir;
  Lingo lingo{host};
};
