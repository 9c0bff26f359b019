// Looking into Lingo values and building them through the reference host's
// services, for the commands that work on parts of a value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/lingo_call.h"
#include "host/value.h"
#include "host/value_types.h"
#include "hostsim/host.h"

namespace cli {

ValueType typeOf(hostsim::Host& host, const HostValue& value);
bool isList(ValueType type);
// The symbol a symbol value holds (the host keeps it in the payload).
HostSymbol symbolOf(const HostValue& value);
// A symbol's name in Windows-1252, however long.
std::string symbolName(hostsim::Host& host, HostSymbol symbol);
HostValue makeSymbol(hostsim::Host& host, std::string_view windows1252Name);

// Entries of a list or a property list, counted from 1. Each result holds
// a reference of its own.
int32_t entryCount(hostsim::Host& host, const HostValue& list);
HostValue entryAt(hostsim::Host& host, const HostValue& list, int32_t position);
HostValue propertyAt(hostsim::Host& host, const HostValue& propList, int32_t position);
// An empty list of the same kind as list.
HostValue emptyLike(hostsim::Host& host, ValueType listType);
// Appends entry (with property, for a property list); the list takes
// references of its own.
void addEntry(hostsim::Host& host, HostValue& list, const HostValue* property,
              const HostValue& entry);

}  // namespace cli
