// The fixture of the persistence tests: the reference host, the module's
// scripting interface on it, through which saves and loads run as Lingo
// calls (Call and the one driver of Lingo calls), a services context
// obtained as a scripting instance obtains its own for the tests that
// drive the pieces below directly, and a temporary folder.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/error_code.h"
#include "context/services.h"
#include "hostsim/lingo_driver.h"
#include "tests/persist/saved_file.h"
#include "tests/support/error_code_printer.h"
#include "tests/support/host_fixture.h"
#include "tests/support/temp_dir.h"

class PersistTest : public HostTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  const Services& services() const { return services_; }

  // A value from value text, given back at tear-down.
  HostValue Value(std::string_view text);
  // Keeps a value made elsewhere until tear-down.
  HostValue Held(HostValue value);

  std::string Path(std::string_view name) const { return dir_.file(name); }
  Bytes FileBytes(std::string_view name = "f") const { return readFileBytes(Path(name)); }
  void PutFile(const Bytes& bytes, std::string_view name = "f") const {
    writeFileBytes(Path(name), bytes);
  }

  // savePropsToDisk(file, value[, options]) through Call: 0, or the
  // result code that Call answered.
  ErrorCode Save(const HostValue& value, std::string_view name = "f",
                 std::optional<std::string_view> optionsText = std::nullopt);
  ErrorCode Save(std::string_view valueText, std::string_view name = "f") {
    return Save(Value(valueText), name);
  }
  // loadPropsFromDisk(file[, options]) through Call: 0 with the loaded
  // value in *value, which the caller gives back; or the result code, with
  // VOID in *value once the test has seen that the result was that code.
  ErrorCode Load(HostValue* value, std::string_view name = "f",
                 std::optional<std::string_view> optionsText = std::nullopt);
  // Loads and expects success with a value that prints as expected.
  void ExpectLoads(std::string_view expected, std::string_view name = "f");
  // Loads and expects the code, with nothing in the call's result.
  void ExpectRefused(ErrorCode expected, std::string_view name = "f");

  // The lines of the call log whose operation starts with prefix.
  std::vector<std::string> Calls(std::string_view prefix = {}) {
    return host.log().matching(prefix);
  }

  // One Lingo call of method (0 save, 1 load) with these arguments, which
  // stay the caller's: 0 or the code, as Save and Load answer.
  ErrorCode Run(int32_t method, std::vector<HostValue> args, HostValue* result);

 private:
  std::unique_ptr<hostsim::ScriptingInstance> scripting_;

  TempDir dir_;
  Services services_;
  std::vector<HostValue> held_;
};

// The lines of a call log whose operation starts with one of the prefixes.
std::vector<std::string> LinesOf(const hostsim::CallLog& log,
                                 std::initializer_list<std::string_view> prefixes);
// The "object.Operation" of a log line.
std::string OperationOf(const std::string& line);
// The ledger's counts as one line, to compare in tests that go through
// many operations in one host.
std::string CountsText(const hostsim::LedgerCounts& counts);
