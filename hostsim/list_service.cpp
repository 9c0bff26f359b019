/*
 * Carries out the host's operations on lists and property lists over the shared value store. Both
 * kinds keep their contents in one flat items vector; a property list alternates property and
 * entry there, property first, so its length is half the vector's size. Each public operation
 * passes the gate from enter before it looks at a list, and listData then checks the value's kind.
 * A value stored in a list or handed out of one is retained first, so the list and its caller hold
 * separate references. Positions count from 1.
 */
#include "hostsim/list_service.h"

#include "host/ids.h"
#include "hostsim/host_state.h"
#include "hostsim/log_format.h"
#include "hostsim/value_text.h"

namespace hostsim {

ListService::ListService(HostState& state)
    : HostObject(state, "list", "list", false, &kHostListInterfaceId) {}

// The two flags say which kinds the caller accepts: CountEntries and GetEntry take both, the other
// callers just one. A value of any other type gives null, which callers answer with kStatusFailed,
// or with 0 in CountEntries.
ValueData* ListService::listData(const HostValue* value, bool lists, bool propLists,
                                 const char* op) {
  if (!isLiveValue(value, op)) return nullptr;
  ValueData* data = state_.values.data(*value);
  // The store may have no data for a value, so this test must come before data->type is read.
  if (data == nullptr) return nullptr;
  if ((lists && data->type == kTypeList) || (propLists && data->type == kTypePropList)) {
    return data;
  }
  return nullptr;
}

// Retaining before the copy gives the caller a reference of its own, apart from the one the list
// holds. The status passed in is the gate's, so it reaches the caller unchanged.
HostStatus ListService::handOut(const HostValue& found, HostValue* out, HostStatus status) {
  state_.values.retain(found);
  *out = found;
  return status;
}

HostStatus ListService::NewList(HostValue* list) {
  const Gate g = enter("NewList");
  // Tested before the gate's refusal is acted on, because even a refused call writes a void value
  // through this pointer.
  if (list == nullptr) {
    misuse("NewList without a place for the list");
    return kStatusFailed;
  }
  *list = g.refused ? kVoidValue : state_.values.make(kTypeList);
  return g.status;
}

HostStatus ListService::NewPropertyList(HostValue* propList) {
  const Gate g = enter("NewPropertyList");
  if (propList == nullptr) {
    misuse("NewPropertyList without a place for the list");
    return kStatusFailed;
  }
  *propList = g.refused ? kVoidValue : state_.values.make(kTypePropList);
  return g.status;
}

HostStatus ListService::AppendToList(HostValue* list, const HostValue* entry) {
  const Gate g = enter("AppendToList", [&] {
    return valueArgument(state_, list) + ", " + valueArgument(state_, entry);
  });
  if (g.refused) return g.status;
  ValueData* data = listData(list, true, false, "AppendToList");
  // Both checks come before the retain, so a failed append leaves the list and the reference
  // counts as they were.
  if (data == nullptr || !isLiveValue(entry, "AppendToList")) return kStatusFailed;
  // The list takes its own reference and the caller keeps the one it had. Nothing here stops a
  // list from being appended to itself, after which it holds a reference to itself.
  state_.values.retain(*entry);
  data->items.push_back(*entry);
  return g.status;
}

int32_t ListService::CountEntries(const HostValue* list) {
  const Gate g = enter("CountEntries", [&] { return valueArgument(state_, list); });
  // The return value is a count, so a fault's status comes back in the count's place.
  if (g.faulted) return g.status;
  const ValueData* data = listData(list, true, true, "CountEntries");
  if (data == nullptr) return 0;
  // A property list of two pairs has four items and counts as 2; a plain list of four items counts
  // as 4.
  const size_t count = data->type == kTypePropList ? data->items.size() / 2 : data->items.size();
  return static_cast<int32_t>(count);
}

HostStatus ListService::GetEntry(const HostValue* list, int32_t position, HostValue* entry) {
  const Gate g = enter(
      "GetEntry", [&] { return valueArgument(state_, list) + ", " + std::to_string(position); });
  if (entry == nullptr) {
    misuse("GetEntry without a place for the entry");
    return kStatusFailed;
  }
  *entry = kVoidValue;
  // The entry is void by now, so every failure below leaves the caller a defined value.
  if (g.refused) return g.status;
  const ValueData* data = listData(list, true, true, "GetEntry");
  if (data == nullptr) return kStatusFailed;
  const bool props = data->type == kTypePropList;
  const size_t count = props ? data->items.size() / 2 : data->items.size();
  // The signed test turns away zero and negative positions before the cast to size_t. With a count
  // of 0 no position passes.
  if (position < 1 || static_cast<size_t>(position) > count) return kStatusFailed;
  // Position 2 of a property list gives 2 * (2 - 1) + 1 = 3, the entry behind the property at
  // index 2. In a plain list the same position is index 1.
  const size_t index = props ? 2 * (position - 1) + 1 : position - 1;
  return handOut(data->items[index], entry, g.status);
}

HostStatus ListService::AddProperty(HostValue* propList, const HostValue* property,
                                    const HostValue* entry) {
  const Gate g = enter("AddProperty", [&] {
    return valueArgument(state_, propList) + ", " + valueArgument(state_, property) + ", " +
           valueArgument(state_, entry);
  });
  if (g.refused) return g.status;
  ValueData* data = listData(propList, false, true, "AddProperty");
  if (data == nullptr || !isLiveValue(property, "AddProperty") ||
      !isLiveValue(entry, "AddProperty")) {
    return kStatusFailed;
  }
  // Reached only when the list and both values have passed their checks, so a pair is added whole
  // or not at all.
  state_.values.retain(*property);
  state_.values.retain(*entry);
  // The property must go in before its entry, since the lookups rely on properties at even
  // indexes. There is no search for an equal property: a duplicate becomes a further pair.
  data->items.push_back(*property);
  data->items.push_back(*entry);
  return g.status;
}

HostStatus ListService::GetProperty(const HostValue* propList, const HostValue* property,
                                    HostValue* entry) {
  const Gate g = enter("GetProperty", [&] {
    return valueArgument(state_, propList) + ", " + valueArgument(state_, property);
  });
  if (entry == nullptr) {
    misuse("GetProperty without a place for the entry");
    return kStatusFailed;
  }
  *entry = kVoidValue;
  if (g.refused) return g.status;
  const ValueData* data = listData(propList, false, true, "GetProperty");
  if (data == nullptr || !isLiveValue(property, "GetProperty")) return kStatusFailed;
  // Steps from property to property and skips the entries. The first match wins, so a later
  // duplicate is reached only by position, through GetEntry and GetPropertyName.
  for (size_t i = 0; i + 1 < data->items.size(); i += 2) {
    if (valuesEqual(state_, data->items[i], *property)) {
      return handOut(data->items[i + 1], entry, g.status);
    }
  }
  return kStatusFailed;  // absent
}

HostStatus ListService::GetPropertyName(const HostValue* propList, int32_t position,
                                        HostValue* property) {
  const Gate g = enter("GetPropertyName", [&] {
    return valueArgument(state_, propList) + ", " + std::to_string(position);
  });
  if (property == nullptr) {
    misuse("GetPropertyName without a place for the property");
    return kStatusFailed;
  }
  *property = kVoidValue;
  if (g.refused) return g.status;
  const ValueData* data = listData(propList, false, true, "GetPropertyName");
  if (data == nullptr) return kStatusFailed;
  if (position < 1 || static_cast<size_t>(position) > data->items.size() / 2) {
    return kStatusFailed;
  }
  // Properties sit at the even indexes: position 3 reads index 4, and its entry is at index 5.
  return handOut(data->items[2 * (position - 1)], property, g.status);
}

}  // namespace hostsim
