/*
 * Runs saves and loads as simulated Lingo calls and checks what comes back. Save and Load build
 * the host arguments, pass them to Run, and afterwards release only the arguments they made. Run
 * turns the call's answer into either a value that the caller must release or an error code with
 * VOID. Values given to Held stay alive until TearDown, which releases them before the base
 * fixture is torn down.
 */
#include "tests/persist/persist_fixture.h"

#include "host/exports.h"
#include "host/ids.h"

void PersistTest::SetUp() {
  HostTest::SetUp();
  ASSERT_EQ(ObtainServices(host.callback(), &services_), kStatusOk);
  scripting_ = std::make_unique<hostsim::ScriptingInstance>(host, &DllGetInterface);
  ASSERT_EQ(scripting_->status(), kStatusOk);
  // Drops whatever the steps above logged, so that a test's log checks see only its own calls.
  host.log().clear();
}

void PersistTest::TearDown() {
  // Each held value is released here, so a test must not release it as well.
  for (HostValue& v : held_) host.release(v);
  held_.clear();
  scripting_.reset();
  ReleaseServices(&services_);
  HostTest::TearDown();
}

HostValue PersistTest::Value(std::string_view text) { return Held(host.parse(text)); }

HostValue PersistTest::Held(HostValue value) {
  held_.push_back(value);
  return value;
}

ErrorCode PersistTest::Run(int32_t method, std::vector<HostValue> args, HostValue* result) {
  hostsim::LingoDriver lingo(host, scripting_->get());
  hostsim::LingoResult r = lingo.call(method, args);
  EXPECT_EQ(r.status, kStatusOk) << "Call answers success whatever happens";
  if (!r.failed()) {
    *result = r.value.take();
    return error::kOk;
  }
  // Only the code reaches the script: nothing of a value read in part.
  EXPECT_EQ(host.integerOf(r.value.get()), *r.failureCode) << host.print(r.value.get());
  *result = kVoidValue;
  return ErrorCode(*r.failureCode);
}

namespace {

// The call's arguments: the file name, what comes between, and the
// options when there are any.
std::vector<HostValue> Arguments(hostsim::Host& host, const std::string& file,
                                 std::vector<HostValue> between,
                                 std::optional<std::string_view> optionsText) {
  std::vector<HostValue> args = {host.makeString(file)};
  args.insert(args.end(), between.begin(), between.end());
  if (optionsText) args.push_back(host.parse(*optionsText));
  return args;
}

// Gives back what Arguments made (the values between stay the caller's).
void ReleaseArguments(hostsim::Host& host, std::vector<HostValue>& args, size_t between) {
  host.release(args.front());
  // Save has one value between, so its arguments number 2 without options and 3 with them; Load
  // has 1 or 2. Without this condition the last argument would be the caller's own value in Save,
  // or the file name a second time in Load.
  if (args.size() > 1 + between) host.release(args.back());
}

}  // namespace

ErrorCode PersistTest::Save(const HostValue& value, std::string_view name,
                            std::optional<std::string_view> optionsText) {
  std::vector<HostValue> args = Arguments(host, Path(name), {value}, optionsText);
  HostValue result;
  const ErrorCode code = Run(0, args, &result);
  ReleaseArguments(host, args, 1);
  EXPECT_EQ(result.tag, kVoidValue.tag) << "the save does not touch the result";
  return code;
}

ErrorCode PersistTest::Load(HostValue* value, std::string_view name,
                            std::optional<std::string_view> optionsText) {
  std::vector<HostValue> args = Arguments(host, Path(name), {}, optionsText);
  const ErrorCode code = Run(1, args, value);
  ReleaseArguments(host, args, 0);
  return code;
}

void PersistTest::ExpectLoads(std::string_view expected, std::string_view name) {
  HostValue v;
  // A failed assertion leaves only this helper, not the calling test; v is VOID then, so no loaded
  // value is left behind.
  ASSERT_EQ(Load(&v, name), error::kOk);
  EXPECT_EQ(host.print(v), expected);
  host.release(v);
}

void PersistTest::ExpectRefused(ErrorCode expected, std::string_view name) {
  HostValue v;
  EXPECT_EQ(Load(&v, name), expected);
  EXPECT_EQ(v.tag, kVoidValue.tag) << host.print(v);
  EXPECT_EQ(v.payload, kVoidValue.payload);
  // Matters when the load unexpectedly succeeds: the checks above do not stop the function, and v
  // then holds a loaded value.
  host.release(v);
}

std::vector<std::string> LinesOf(const hostsim::CallLog& log,
                                 std::initializer_list<std::string_view> prefixes) {
  std::vector<std::string> out;
  for (const std::string& line : log.lines()) {
    for (std::string_view p : prefixes) {
      if (line.compare(0, p.size(), p) == 0) {
        out.push_back(line);
        // A line that matches several prefixes is taken once, and the log's order is kept.
        break;
      }
    }
  }
  return out;
}

// A line without a parenthesis comes back whole, since find then gives npos.
std::string OperationOf(const std::string& line) { return line.substr(0, line.find('(')); }

std::string CountsText(const hostsim::LedgerCounts& c) {
  std::string out;
  for (const auto& [name, n] : c.references) out += name + "=" + std::to_string(n) + " ";
  out += "values=" + std::to_string(c.liveValues) + " handles=" + std::to_string(c.liveHandles) +
         " locks=" + std::to_string(c.heldLocks) + " streams=" + std::to_string(c.openStreams) +
         " allocations=" + std::to_string(c.liveAllocations) +
         " pins=" + std::to_string(c.pinnedStrings);
  return out;
}
