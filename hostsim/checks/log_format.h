// How the call log writes the arguments of host operations.
#pragma once

#include <string>

#include "host/guid.h"
#include "host/value.h"

namespace hostsim {

struct HostState;

// The name of a known id ("HostValueInterface", "File2Class", "NullId"),
// else the id in registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string GuidName(const Guid* id);
std::string GuidText(const Guid& id);
// A zero-terminated Windows-1252 text quoted as value text, or "null".
std::string TextArgument(const char* text);
// A value as short value text ("[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1..."),
// or "null".
std::string ValueArgument(const HostState& state, const HostValue* value);
std::string SymbolArgument(const HostState& state, HostSymbol symbol);

}  // namespace hostsim
