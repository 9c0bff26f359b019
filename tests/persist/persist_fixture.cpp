#include "tests/persist/persist_fixture.h"

#include "host/exports.h"
#include "host/ids.h"
#include "persist/load.h"
#include "persist/save.h"

void PersistTest::SetUp() {
  HostTest::SetUp();
  ASSERT_EQ(ObtainServices(host.callback(), &services_), kStatusOk);
}

void PersistTest::TearDown() {
  for (HostValue& v : held_) host.release(v);
  held_.clear();
  ReleaseServices(&services_);
  HostTest::TearDown();
}

HostValue PersistTest::Value(std::string_view text) { return Held(host.parse(text)); }

HostValue PersistTest::Held(HostValue value) {
  held_.push_back(value);
  return value;
}

ErrorCode PersistTest::Run(int32_t method, std::vector<HostValue> args, HostValue* result) {
  CallInfo call = {};
  call.methodIndex = method;
  call.result = kVoidValue;
  call.argCount = static_cast<int32_t>(args.size());
  call.args = args.data();
  const ErrorCode code =
      method == 0 ? SaveOperation(services_, &call) : LoadOperation(services_, &call);
  *result = call.result;
  return code;
}

ErrorCode PersistTest::Save(const HostValue& value, std::string_view name) {
  HostValue file = host.makeString(Path(name));
  HostValue result;
  const ErrorCode code = Run(0, {file, value}, &result);
  host.release(file);
  EXPECT_EQ(result.tag, kVoidValue.tag) << "the save does not touch the result";
  return code;
}

ErrorCode PersistTest::Load(HostValue* value, std::string_view name) {
  HostValue file = host.makeString(Path(name));
  const ErrorCode code = Run(1, {file}, value);
  host.release(file);
  return code;
}

void PersistTest::ExpectLoads(std::string_view expected, std::string_view name) {
  HostValue v;
  ASSERT_EQ(Load(&v, name), error::kOk);
  EXPECT_EQ(host.print(v), expected);
  host.release(v);
}

void PersistTest::ExpectRefused(ErrorCode expected, std::string_view name) {
  HostValue v;
  EXPECT_EQ(Load(&v, name), expected);
  EXPECT_EQ(v.tag, kVoidValue.tag) << host.print(v);
  EXPECT_EQ(v.payload, kVoidValue.payload);
  host.release(v);
}

std::vector<std::string> LinesOf(const hostsim::CallLog& log,
                                 std::initializer_list<std::string_view> prefixes) {
  std::vector<std::string> out;
  for (const std::string& line : log.lines()) {
    for (std::string_view p : prefixes) {
      if (line.compare(0, p.size(), p) == 0) {
        out.push_back(line);
        break;
      }
    }
  }
  return out;
}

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
