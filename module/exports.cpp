// The module's five exports. Each walks the one class table.
#include "host/exports.h"

#include <new>

#include "context/no_throw.h"
#include "host/ids.h"
#include "module/class_table.h"
#include "module/live_objects.h"

namespace {

// A visitor's answer that stops the walk.
constexpr HostStatus kStopWalk = 1;

// Passes the caller's three output pointers through the walk's untyped context. A walk that visits
// nothing also answers 0, so found alone tells that the class was met.
struct ClassFormQuery {
  int32_t* instanceSize;
  ClassCreateFn* create;
  ClassDestroyFn* destroy;
  bool found = false;
};

// Writes straight through the caller's pointers, so an id the filter rejects leaves all three
// outputs untouched.
HostStatus StoreClassForm(const Guid& /*classId*/, uint32_t /*classVersion*/, int32_t instanceSize,
                          ClassCreateFn create, ClassDestroyFn destroy, void* context) {
  auto* query = static_cast<ClassFormQuery*>(context);
  *query->instanceSize = instanceSize;
  *query->create = create;
  *query->destroy = destroy;
  query->found = true;
  return kStopWalk;
}

// create stays null until FindInterface meets the wanted id, and null after the walk means no
// match.
struct InterfaceQuery {
  const Guid* interfaceId;
  InterfaceCreateFn create = nullptr;
};

// Answering 0 for a different id lets the walk go on to the next interface; the first match ends
// it.
HostStatus FindInterface(const Guid& /*classId*/, uint32_t /*classVersion*/,
                         const Guid& interfaceId, uint32_t /*interfaceVersion*/,
                         InterfaceCreateFn create, void* context) {
  auto* query = static_cast<InterfaceQuery*>(context);
  if (!(interfaceId == *query->interfaceId)) return kStatusOk;
  query->create = create;
  return kStopWalk;
}

// Counts the records when next is null, otherwise writes them there.
struct ClassInfoWriter {
  int count = 0;
  ClassInfoRecord* next = nullptr;

  // Serves both passes of DllGetClassInfo, so the number of records counted and the number written
  // come from the same code.
  void add(const Guid& classId, uint32_t classVersion, const Guid& interfaceId,
           uint32_t interfaceVersion) {
    ++count;
    if (next == nullptr) return;
    new (next++) ClassInfoRecord{classId, classVersion, interfaceId, interfaceVersion};
  }
};

// The class's own record names the class-factory interface, version 1.
constexpr uint32_t kClassFactoryRecordVersion = 1;

HostStatus WriteClassRecord(const Guid& classId, uint32_t classVersion, int32_t /*instanceSize*/,
                            ClassCreateFn /*create*/, ClassDestroyFn /*destroy*/, void* context) {
  static_cast<ClassInfoWriter*>(context)->add(classId, classVersion, kClassFactoryInterfaceId,
                                              kClassFactoryRecordVersion);
  return kStatusOk;
}

HostStatus WriteInterfaceRecord(const Guid& classId, uint32_t classVersion, const Guid& interfaceId,
                                uint32_t interfaceVersion, InterfaceCreateFn /*create*/,
                                void* context) {
  static_cast<ClassInfoWriter*>(context)->add(classId, classVersion, interfaceId, interfaceVersion);
  return kStatusOk;
}

}  // namespace

extern "C" {

// Interface objects hold the count up from construction until their last Release; while one lives,
// its code must stay loaded.
SBX_EXPORT HostStatus SBX_CALL DllCanUnloadNow() {
  return LiveObjects::Count() == 0 ? kStatusOk : kStatusObjectsAlive;
}

// A null classId sets no filter and so gets the form of the module's one class.
SBX_EXPORT HostStatus SBX_CALL DllGetClassForm(const Guid* classId, int32_t* instanceSize,
                                               ClassCreateFn* create, ClassDestroyFn* destroy) {
  ClassFormQuery query{instanceSize, create, destroy};
  EnumerateClassTable(classId, &StoreClassForm, nullptr, &query);
  return query.found ? kStatusOk : kStatusNoClass;
}

SBX_EXPORT HostStatus SBX_CALL DllGetClassInfo(HostAllocator* allocator,
                                               ClassInfoRecord** records) {
  *records = nullptr;
  // An allocator that throws is reported as lacking memory, with *records still null from the line
  // above.
  return NoThrow(kStatusOutOfMemory, [&] {
    ClassInfoWriter writer;
    EnumerateClassTable(nullptr, &WriteClassRecord, &WriteInterfaceRecord, &writer);
    // The first walk only counts: one class and two interfaces give 3, so room is asked for 4
    // records, the last for the terminator.
    const uint32_t size = static_cast<uint32_t>((writer.count + 1) * sizeof(ClassInfoRecord));
    auto* array = static_cast<ClassInfoRecord*>(allocator->Allocate(size));
    *records = array;
    if (array == nullptr) return kStatusOutOfMemory;

    // The second walk starts again at the array's first slot. It visits the same records in the
    // same order, which leaves next on the slot kept for the terminator.
    writer = ClassInfoWriter{0, array};
    EnumerateClassTable(nullptr, &WriteClassRecord, &WriteInterfaceRecord, &writer);
    // The terminator: null ids; its versions carry no meaning.
    new (writer.next) ClassInfoRecord{kNullGuid, 0, kNullGuid, 0};
    return kStatusOk;
  });
}

// Answers the same whatever is asked and writes nothing to its third argument; objects are made
// through DllGetInterface instead.
SBX_EXPORT HostStatus SBX_CALL DllGetClassObject(const void* /*a*/, const void* /*b*/,
                                                 void* /*c*/) {
  return kStatusNoClass;
}

SBX_EXPORT HostStatus SBX_CALL DllGetInterface(XtraInstance* owner, const Guid* classId,
                                               const Guid* iid, HostUnknown** object) {
  // No interface id names none of ours; comparing would read through null.
  if (iid == nullptr) return kStatusNoInterface;
  InterfaceQuery query{iid};
  EnumerateClassTable(classId, nullptr, &FindInterface, &query);
  // An unknown class and an unknown interface both end here with the same status, and *object is
  // not written.
  if (query.create == nullptr) return kStatusNoInterface;
  return NoThrow(kStatusOutOfMemory, [&] { return query.create(owner, object); });
}

}  // extern "C"
