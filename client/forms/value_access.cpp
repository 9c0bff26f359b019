/*
 * Wraps the host's value and list services in functions that return their result. Results start
 * out void or zero and the host's status codes are not passed on, so after a failed call the
 * caller gets whatever the result then holds.
 */
#include "client/forms/value_access.h"

#include <cstring>
#include <vector>

namespace client {

ValueType TypeOf(hostsim::Host& host, const HostValue& value) {
  ValueType type = kTypeVoid;
  host.values()->GetValueType(&value, &type);
  return type;
}

bool IsList(ValueType type) { return type == kTypeList || type == kTypePropList; }

HostSymbol SymbolOf(const HostValue& value) { return static_cast<HostSymbol>(value.payload); }

// A name is accepted when at least one byte beside its terminator stays free: 254 characters fit
// the first buffer of 256, while 255 fill it and are read again with 1024. The size stops growing
// at 2^28 bytes, where the name is returned even if it may be cut.
std::string SymbolName(hostsim::Host& host, HostSymbol symbol) {
  // The host cuts a name short to the buffer; a name that fills it may be
  // longer.
  for (size_t size = 256;; size *= 4) {
    std::vector<char> buffer(size);
    host.values()->SymbolToText(symbol, buffer.data(), static_cast<int32_t>(size));
    const size_t length = strnlen(buffer.data(), size);
    if (length + 1 < size || size >= (size_t{1} << 28)) return std::string(buffer.data(), length);
  }
}

HostValue MakeSymbol(hostsim::Host& host, std::string_view windows1252Name) {
  HostSymbol symbol = 0;
  // The copy supplies the terminating zero that a string_view need not have.
  host.values()->InternSymbol(std::string(windows1252Name).c_str(), &symbol);
  HostValue value = kVoidValue;
  host.values()->MakeSymbolValue(symbol, &value);
  return value;
}

int32_t EntryCount(hostsim::Host& host, const HostValue& list) {
  return host.lists()->CountEntries(&list);
}

HostValue EntryAt(hostsim::Host& host, const HostValue& list, int32_t position) {
  HostValue entry = kVoidValue;
  host.lists()->GetEntry(&list, position, &entry);
  return entry;
}

HostValue PropertyAt(hostsim::Host& host, const HostValue& propList, int32_t position) {
  HostValue property = kVoidValue;
  host.lists()->GetPropertyName(&propList, position, &property);
  return property;
}

HostValue EmptyLike(hostsim::Host& host, ValueType listType) {
  HostValue list = kVoidValue;
  // Any kind other than a property list gets a linear list.
  if (listType == kTypePropList) {
    host.lists()->NewPropertyList(&list);
  } else {
    host.lists()->NewList(&list);
  }
  return list;
}

void AddEntry(hostsim::Host& host, HostValue& list, const HostValue* property,
              const HostValue& entry) {
  // A null property means that list is linear.
  if (property != nullptr) {
    host.lists()->AddProperty(&list, property, &entry);
  } else {
    host.lists()->AppendToList(&list, &entry);
  }
}

}  // namespace client
