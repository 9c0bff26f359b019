/*
 * Builds, fills and reads list values for the module on top of the host's shared value table,
 * state_.values. Both kinds of list keep their contents in one flat vector, items: a plain list
 * uses one slot per entry, a property list two, the property and then its entry. Each call passes
 * through operation or counting, which log it and apply faults, then through listData, which finds
 * the vector. Values put in are retained for the list, and values read out are retained again for
 * the caller.
 */
#include "hostsim/services/list_service.h"

#include "host/ids.h"
#include "hostsim/checks/log_format.h"
#include "hostsim/host_state.h"
#include "hostsim/values/state_values.h"

namespace hostsim {

// The false makes this a long-lived service: it starts with no counted references and does not die
// when the last one is released.
ListService::ListService(HostState& state)
    : HostObject(state, "list", "list", false, &kHostListInterfaceId) {}

// The two flags say which kinds of list the caller accepts, which typedValue cannot express
// because it takes a single type.
ValueData* ListService::listData(const HostValue* value, bool lists, bool propLists,
                                 const char* op) {
  // As typedValue: one lookup for a live counted value.
  ValueData* data = value != nullptr ? state_.values.data(*value) : nullptr;
  if (data == nullptr) {
    // Called for its misuse report alone; the answer is null either way.
    isLiveValue(value, op);
    return nullptr;
  }
  if ((lists && data->type == kTypeList) || (propLists && data->type == kTypePropList)) {
    return data;
  }
  // A live value of another type is a plain failure for the caller, not a misuse.
  return nullptr;
}

// The caller gets a reference of its own, apart from the one the list holds, so the value handed
// out does not depend on the list keeping it.
HostStatus ListService::handOut(const HostValue& found, HostValue* out) {
  state_.values.retain(found);
  *out = found;
  return kStatusOk;
}

HostStatus ListService::NewList(HostValue* list) {
  return operation("NewList", noArguments,
                   Place<HostValue>{list, kVoidValue, "a place for the list"}, [&](const Gate&) {
                     *list = state_.values.make(kTypeList);
                     return kStatusOk;
                   });
}

HostStatus ListService::NewPropertyList(HostValue* propList) {
  return operation("NewPropertyList", noArguments,
                   Place<HostValue>{propList, kVoidValue, "a place for the list"},
                   [&](const Gate&) {
                     *propList = state_.values.make(kTypePropList);
                     return kStatusOk;
                   });
}

// The list is an input here, so there is no place to clear; a null list is reported through
// listData.
HostStatus ListService::AppendToList(HostValue* list, const HostValue* entry) {
  // Runs only while the log is enabled, and before the arguments are checked, so it may be given
  // null or dead records.
  const auto args = [&] {
    return ValueArgument(state_, list) + ", " + ValueArgument(state_, entry);
  };
  return operation("AppendToList", args, [&](const Gate&) {
    ValueData* data = listData(list, true, false, "AppendToList");
    if (data == nullptr || !isLiveValue(entry, "AppendToList")) return kStatusFailed;
    // The push comes before the retain: if growing the vector runs out of memory, no reference has
    // been taken that nobody would release.
    data->items.push_back(*entry);
    state_.values.retain(*entry);
    return kStatusOk;
  });
}

int32_t ListService::CountEntries(const HostValue* list) {
  // With no fault answer set, an applied fault returns its status as the number. A 0 can mean an
  // empty list, a value that is no list, or no memory.
  return counting(
      "CountEntries", [&] { return ValueArgument(state_, list); }, std::nullopt, 0,
      [&] {
        const ValueData* data = listData(list, true, true, "CountEntries");
        if (data == nullptr) return 0;
        // Six items in a property list are three pairs and count as 3; in a plain list they count
        // as 6.
        const size_t count =
            data->type == kTypePropList ? data->items.size() / 2 : data->items.size();
        return static_cast<int32_t>(count);
      });
}

HostStatus ListService::GetEntry(const HostValue* list, int32_t position, HostValue* entry) {
  const auto args = [&] { return ValueArgument(state_, list) + ", " + std::to_string(position); };
  return operation("GetEntry", args, Place<HostValue>{entry, kVoidValue, "a place for the entry"},
                   [&](const Gate&) {
                     const ValueData* data = listData(list, true, true, "GetEntry");
                     if (data == nullptr) return kStatusFailed;
                     const bool props = data->type == kTypePropList;
                     const size_t count = props ? data->items.size() / 2 : data->items.size();
                     // The test against 1 must stay: position 0 would pass the second test and
                     // then index before the first item.
                     if (position < 1 || static_cast<size_t>(position) > count) {
                       return kStatusFailed;
                     }
                     // Position 2 is index 1 in a plain list, but index 3 in a property list,
                     // where index 2 holds the property itself.
                     const size_t index = props ? 2 * (position - 1) + 1 : position - 1;
                     return handOut(data->items[index], entry);
                   });
}

HostStatus ListService::AddProperty(HostValue* propList, const HostValue* property,
                                    const HostValue* entry) {
  const auto args = [&] {
    return ValueArgument(state_, propList) + ", " + ValueArgument(state_, property) + ", " +
           ValueArgument(state_, entry);
  };
  return operation("AddProperty", args, [&](const Gate&) {
    ValueData* data = listData(propList, false, true, "AddProperty");
    if (data == nullptr || !isLiveValue(property, "AddProperty") ||
        !isLiveValue(entry, "AddProperty")) {
      return kStatusFailed;
    }
    // Room for both first, so that both entries go in or neither; grown
    // geometrically, as push_back would.
    std::vector<HostValue>& items = data->items;
    // With 4 items and capacity 4, this reserves 10. Neither push below can then allocate, so a
    // property is never left without its entry, which would break the pairing the readers rely on.
    if (items.capacity() < items.size() + 2) items.reserve(2 * items.size() + 2);
    data->items.push_back(*property);
    data->items.push_back(*entry);
    state_.values.retain(*property);
    state_.values.retain(*entry);
    return kStatusOk;
  });
}

HostStatus ListService::GetProperty(const HostValue* propList, const HostValue* property,
                                    HostValue* entry) {
  const auto args = [&] {
    return ValueArgument(state_, propList) + ", " + ValueArgument(state_, property);
  };
  return operation("GetProperty", args,
                   Place<HostValue>{entry, kVoidValue, "a place for the entry"}, [&](const Gate&) {
                     const ValueData* data = listData(propList, false, true, "GetProperty");
                     if (data == nullptr || !isLiveValue(property, "GetProperty")) {
                       return kStatusFailed;
                     }
                     // Steps over the properties at even indexes; an entry that happens to equal
                     // the property is not matched.
                     for (size_t i = 0; i + 1 < data->items.size(); i += 2) {
                       if (ValuesEqual(state_, data->items[i], *property)) {
                         return handOut(data->items[i + 1], entry);
                       }
                     }
                     return kStatusFailed;  // absent
                   });
}

HostStatus ListService::GetPropertyName(const HostValue* propList, int32_t position,
                                        HostValue* property) {
  const auto args = [&] {
    return ValueArgument(state_, propList) + ", " + std::to_string(position);
  };
  return operation("GetPropertyName", args,
                   Place<HostValue>{property, kVoidValue, "a place for the property"},
                   [&](const Gate&) {
                     const ValueData* data = listData(propList, false, true, "GetPropertyName");
                     if (data == nullptr) return kStatusFailed;
                     if (position < 1 || static_cast<size_t>(position) > data->items.size() / 2) {
                       return kStatusFailed;
                     }
                     // Properties sit at even indexes: position 2 reads index 2, and its entry is
                     // at index 3.
                     return handOut(data->items[2 * (position - 1)], property);
                   });
}

}  // namespace hostsim
