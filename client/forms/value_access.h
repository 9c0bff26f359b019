// Looking into Lingo values and building them through the reference host's
// services, for the commands that work on parts of a value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "client/session/lingo_values.h"
#include "host/value.h"
#include "host/value_types.h"
#include "hostsim/host.h"

namespace client {

ValueType TypeOf(hostsim::Host& host, const HostValue& value);
bool IsList(ValueType type);
// The symbol a symbol value holds (the host keeps it in the payload).
HostSymbol SymbolOf(const HostValue& value);
// A symbol's name in Windows-1252, however long.
std::string SymbolName(hostsim::Host& host, HostSymbol symbol);
HostValue MakeSymbol(hostsim::Host& host, std::string_view windows1252Name);

// Entries of a list or a property list, counted from 1. Each result holds
// a reference of its own.
int32_t EntryCount(hostsim::Host& host, const HostValue& list);
HostValue EntryAt(hostsim::Host& host, const HostValue& list, int32_t position);
HostValue PropertyAt(hostsim::Host& host, const HostValue& propList, int32_t position);
// An empty list of the same kind as list.
HostValue EmptyLike(hostsim::Host& host, ValueType listType);
// Appends entry (with property, for a property list); the list takes
// references of its own.
void AddEntry(hostsim::Host& host, HostValue& list, const HostValue* property,
              const HostValue& entry);

}  // namespace client
