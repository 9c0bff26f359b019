/*
 * Connects the value text code to one HostState. Reading takes a record through the store's
 * liveness check and describes its data; making goes through the symbol table, the handles and the
 * store, and a counted result carries one reference. The functions at the end build a view or
 * builder for a single call, and neither keeps anything beyond its reference to the state.
 */
#include "hostsim/values/state_values.h"

#include <cstring>
#include <utility>

#include "hostsim/host_state.h"

namespace hostsim {

// False means the record is no live value; true with `missing` set means the value is live but its
// symbol name or handle bytes cannot be found.
bool StateValueView::Read(const HostValue& value, valuetext::ValueContents* contents) const {
  *contents = valuetext::ValueContents{};
  switch (value.tag) {
    case kIntegerTag:
      contents->type = kTypeInteger;
      contents->words[0] = static_cast<int32_t>(value.payload);
      return true;
    case kSymbolTag: {
      contents->type = kTypeSymbol;
      contents->words[0] = static_cast<int32_t>(value.payload);
      const std::string* name = state_.symbols.name(value.payload);
      if (name == nullptr) {
        contents->missing = true;
      } else {
        contents->bytes = *name;
      }
      return true;
    }
    case kVoidTag:
      if (value.payload != 0) return false;
      contents->type = kTypeVoid;
      return true;
  }
  // Other tags are left to the store, whose generation check gives null for a record kept after
  // its value died.
  const ValueData* data = state_.values.data(value);
  if (data == nullptr) return false;
  contents->type = data->type;
  std::memcpy(contents->words, data->ints, sizeof contents->words);
  contents->number = data->number;
  // Points into the store's own vector, so a later Append to this list can leave it dangling.
  contents->items = data->items.data();
  contents->itemCount = data->items.size();
  if (data->type == kTypeHandle5 || data->type == kTypeHandle20) {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (state_.handles.peek(data->handle, &bytes, &size)) {
      contents->bytes = std::string_view(reinterpret_cast<const char*>(bytes), size);
    } else {
      contents->missing = true;
    }
  } else {
    contents->bytes = data->bytes;
  }
  return true;
}

HostValue StateValueBuilder::Integer(int32_t number) { return ValueStore::integer(number); }

HostValue StateValueBuilder::Symbol(std::string_view name) {
  return ValueStore::symbol(state_.symbols.intern(name));
}

HostValue StateValueBuilder::String(std::string bytes) {
  ValueData* data;
  const HostValue value = state_.values.make(kTypeString, &data);
  data->bytes = std::move(bytes);
  return value;
}

HostValue StateValueBuilder::Real(ValueType type, double number) {
  ValueData* data;
  const HostValue value = state_.values.make(type, &data);
  data->number = number;
  return value;
}

// `count` is at most 4, the size of `ints`; with 0, `words` is not read and may be null.
HostValue StateValueBuilder::Words(ValueType type, const int32_t* words, size_t count) {
  ValueData* data;
  const HostValue value = state_.values.make(type, &data);
  if (count > 0) std::memcpy(data->ints, words, count * sizeof words[0]);
  return value;
}

// The handle is allocated before the value, so a failure returns false with `made` untouched and
// nothing to give back.
bool StateValueBuilder::HandleBytes(ValueType type, std::string_view bytes, HostValue* made) {
  const HostHandle handle =
      state_.handles.allocateCopy(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (handle == nullptr) return false;
  state_.handles.setOwnedByValue(handle, true);
  ValueData* data;
  *made = state_.values.make(type, &data);
  data->handle = handle;
  return true;
}

HostValue StateValueBuilder::List(bool properties) {
  return state_.values.make(properties ? kTypePropList : kTypeList);
}

// The item's reference moves to the list: nothing is retained here, and the list's death gives it
// back. `list` must be a live list.
void StateValueBuilder::Append(const HostValue& list, const HostValue& item) {
  state_.values.data(list)->items.push_back(item);
}

void StateValueBuilder::Release(const HostValue& value) { state_.values.release(value, "parse"); }

HostValue ParseValueText(HostState& state, std::string_view text, valuetext::ZeroBytes zeroBytes,
                         size_t maxLists) {
  StateValueBuilder builder(state);
  return valuetext::ParseValueText(builder, text, zeroBytes, maxLists);
}

std::string PrintValueText(const HostState& state, const HostValue& value, size_t limit) {
  return valuetext::PrintValueText(StateValueView(state), value, limit);
}

bool ValuesEqual(const HostState& state, const HostValue& a, const HostValue& b) {
  return valuetext::ValuesEqual(StateValueView(state), a, b);
}

}  // namespace hostsim
