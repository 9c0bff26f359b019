/*
 * Takes one module through its life by calling its exports and checking the answers before using
 * them. The class id found first drives the later steps of open(), and registration also supplies
 * the method table that call() searches. Steps report failure as text: an empty string means
 * success, and the first problem stops the rest. close() works from whatever open() got done, so
 * it also cleans up after one that stopped halfway. A count kept per module path and shared
 * between sessions decides which of them asks about unloading.
 */
#include "client/session/session.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "host/exports.h"
#include "host/ids.h"
#include "host/registry.h"

namespace client {
namespace {

// A real host trusts the terminating record; this bound only keeps the
// walk short when a module forgets it.
constexpr size_t kMaxClassRecords = 64;
// The class instance is the module's own data; anything larger than this
// is a broken answer, not a real need.
constexpr int32_t kMaxClassInstanceSize = 1 << 16;

// Pads to eight hex digits, so 5 reads 0x00000005; with the ending zero that takes 11 of the 16
// bytes.
std::string StatusText(HostStatus status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
  return text;
}

// Sessions open on each module file: a host running two sessions of one
// module (diff, one for each file) asks whether it may unload the module
// when the last of them closes, since the module's count of live objects
// covers both.
std::map<std::string, int>& OpenSessions() {
  static std::map<std::string, int> open;
  return open;
}

std::string Failed(const char* operation, HostStatus status) {
  return std::string(operation) + " failed with status " + StatusText(status);
}

}  // namespace

Session::Session(hostsim::HostMode mode) : host_(mode) {
  host_.log().enable(false);
  // Marked before a module is loaded, so that the report in close() is about what came after.
  host_.ledger().markBaseline();
}

// Drops the outcome, so a caller who wants to hear of leaks calls close() first; the second run
// then finds nothing left to release.
Session::~Session() { close(); }

Outcome Session::open(const std::string& modulePath) {
  std::string problem;
  module_ = loader::LoadModule(modulePath, &problem);
  if (module_) {
    modulePath_ = modulePath;
    // Counted as soon as the module is loaded, even if a later step fails, because close() lowers
    // the count whenever module_ is set.
    ++OpenSessions()[modulePath_];
    Guid classId{};
    if (problem.empty()) problem = enumerateClasses(&classId);
    if (problem.empty()) problem = makeClassInstance(classId);
    if (problem.empty()) problem = registerModule(classId);
    if (problem.empty()) problem = createScriptingInterface(classId);
  }
  return problem.empty() ? Outcome::Ok() : Outcome::Fault(problem);
}

std::string Session::enumerateClasses(Guid* classId) {
  ClassInfoRecord* array = nullptr;
  const HostStatus status = module_->exports().getClassInfo(host_.allocator(), &array);
  if (status != kStatusOk) return Failed("DllGetClassInfo", status);
  if (array == nullptr) return "DllGetClassInfo gave no class records";
  // Copied out so that the search below can run after the array is freed.
  std::vector<ClassInfoRecord> records;
  bool terminated = false;
  for (size_t i = 0; i < kMaxClassRecords && !terminated; ++i) {
    // Both ids must be null to end the list. The terminator has to be among the 64 records read,
    // so at most 63 real ones pass.
    terminated = array[i].classId == kNullGuid && array[i].interfaceId == kNullGuid;
    if (!terminated) records.push_back(array[i]);
  }
  host_.allocator()->Free(array);  // the host owns the array once it is returned
  if (!terminated) return "DllGetClassInfo gave class records without a terminating record";

  auto offering = [&](const Guid& interfaceId) {
    return std::find_if(records.begin(), records.end(), [&](const ClassInfoRecord& record) {
      return record.interfaceId == interfaceId;
    });
  };
  const auto scripting = offering(kScriptingInterfaceId);
  if (scripting == records.end()) return "the module offers no scripting interface";
  *classId = scripting->classId;
  const auto registration = offering(kRegistrationInterfaceId);
  // Scripting and registration must belong to one class, since open() uses a single class id for
  // both.
  if (registration == records.end() || !(registration->classId == *classId)) {
    return "the module's class offers no registration interface";
  }
  return {};
}

std::string Session::makeClassInstance(const Guid& classId) {
  // Starts out negative so that an export that answers success without setting it is refused
  // below.
  int32_t size = -1;
  ClassCreateFn create = nullptr;
  ClassDestroyFn destroy = nullptr;
  const HostStatus status = module_->exports().getClassForm(&classId, &size, &create, &destroy);
  if (status != kStatusOk) return Failed("DllGetClassForm", status);
  if (size < 0 || size > kMaxClassInstanceSize || create == nullptr || destroy == nullptr) {
    return "DllGetClassForm gave an unusable class form";
  }
  classInstance_.assign(static_cast<size_t>(size) + 1, 0);  // never empty, so never null
  if (const HostStatus created = create(classInstance_.data()); created != kStatusOk) {
    return Failed("creating the class instance", created);
  }
  // Set only once creation has succeeded, so close() never destroys an instance that was not made.
  destroyClass_ = destroy;
  return {};
}

std::string Session::registerModule(const Guid& classId) {
  HostUnknown* object = nullptr;
  HostStatus status =
      module_->exports().getInterface(host_.xtra(), &classId, &kRegistrationInterfaceId, &object);
  if (status != kStatusOk) return Failed("DllGetInterface (registration)", status);
  if (object == nullptr) return "DllGetInterface gave no registration interface";
  auto* registration = static_cast<HostRegistrationInterface*>(object);
  status = registration->Register(host_.registry(), host_.xtraDictionary());
  // Released before the status is checked, so that a failed Register keeps no reference either.
  registration->Release();
  if (status != kStatusOk) return Failed("Register", status);
  for (const hostsim::RegistryEntry& entry : host_.registryEntries()) {
    if (entry.key != "msgTable" || !(entry.interfaceId == kScriptingInterfaceId)) continue;
    const std::string_view data(reinterpret_cast<const char*>(entry.data.data()),
                                entry.data.size());
    // The text ends at the first zero byte, or at the end of the data when there is none. If
    // several entries match, the last one stays.
    methods_ = std::make_unique<hostsim::MethodTable>(data.substr(0, data.find('\0')));
  }
  if (!methods_) return "the module registered no method table";
  return {};
}

std::string Session::createScriptingInterface(const Guid& classId) {
  auto scripting =
      std::make_unique<hostsim::ScriptingInstance>(host_, module_->exports().getInterface, classId);
  if (scripting->status() != kStatusOk) {
    return Failed("DllGetInterface (scripting)", scripting->status());
  }
  if (scripting->get() == nullptr) return "DllGetInterface gave no scripting interface";
  // Handed over only after both checks, so a failed attempt is destroyed on return and call()
  // still finds scripting_ null.
  scripting_ = std::move(scripting);
  return {};
}

Outcome Session::call(std::string_view method, std::span<const HostValue> args,
                      hostsim::LingoResult* result) {
  // Cleared first, so that an early return cannot pass off an earlier call's value or code as this
  // one's.
  result->value.reset();
  result->failureCode.reset();
  const std::string where(method);
  // open() sets scripting_ last, so when it is there the method table is too.
  if (!scripting_) return Outcome::Fault("the module is not set up", where);
  hostsim::LingoDriver driver(host_, scripting_->get(), methods_.get());
  std::optional<hostsim::LingoResult> done = driver.call(method, args);
  if (!done) return Outcome::Fault("the module's method table has no method " + where, where);
  *result = std::move(*done);
  if (result->status != kStatusOk) return Outcome::Fault(Failed("Call", result->status), where);
  return Outcome::Ok();
}

Outcome Session::close() {
  std::string problems;
  // The scripting object goes before the class instance, and both before the module, whose code
  // they run.
  scripting_.reset();
  if (destroyClass_ != nullptr) {
    destroyClass_(classInstance_.data());
    destroyClass_ = nullptr;
  }
  if (module_) {
    // With two sessions on one path, the first close takes the count from 2 to 1 and skips the
    // question; the second reaches 0 and asks.
    const bool last = --OpenSessions()[modulePath_] == 0;
    if (last) OpenSessions().erase(modulePath_);
    if (const HostStatus status = last ? module_->exports().canUnloadNow() : kStatusOk;
        status != kStatusOk) {
      problems += "the module still has live objects (DllCanUnloadNow answered " +
                  StatusText(status) + ")\n";
    }
    module_.reset();
    // Read after unloading, so that whatever the module gives back on its way out is not reported.
    const std::string leaks = host_.ledger().report();
    if (!leaks.empty()) problems += "host resources were not given back:\n" + leaks;
  }
  while (!problems.empty() && problems.back() == '\n') problems.pop_back();
  return problems.empty() ? Outcome::Ok() : Outcome::Fault(problems);
}

}  // namespace client
