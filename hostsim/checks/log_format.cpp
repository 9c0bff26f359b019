/*
 * Turns call arguments into the short texts that go into log lines: ids become names from a table,
 * texts are quoted, and values and symbols go through one value printer, which reads the HostState
 * passed in. A null pointer is written as "null" instead of being followed.
 */
#include "hostsim/checks/log_format.h"

#include <cstdio>

#include "host/ids.h"
#include "hostsim/host_state.h"
#include "hostsim/values/state_values.h"
#include "valuetext/value_text.h"

namespace hostsim {
namespace {

constexpr size_t kValueArgumentLimit = 40;

struct NamedId {
  const Guid* id;
  const char* name;
};

// Searched from the top, so the first equal entry supplies the name. An id left out here is still
// logged, but in its braces form.
const NamedId kNamedIds[] = {
    {&kHostValueInterfaceId, "HostValueInterface"},
    {&kHostListInterfaceId, "HostListInterface"},
    {&kHostMemoryInterfaceId, "HostMemoryInterface"},
    {&kHostMiscValueInterfaceId, "HostMiscValueInterface"},
    {&kHostMediaValueInterfaceId, "HostMediaValueInterface"},
    {&kHostDoubleValueInterfaceId, "HostDoubleValueInterface"},
    {&kHostLongValueInterfaceId, "HostLongValueInterface"},
    {&kHostUtilsInterfaceId, "HostUtilsInterface"},
    {&kFile2ClassId, "File2Class"},
    {&kFile2InterfaceId, "File2Interface"},
    {&kFileClassId, "FileClass"},
    {&kFileInterfaceId, "FileInterface"},
    {&kXtraClassId, "XtraClass"},
    {&kRegistrationInterfaceId, "RegistrationInterface"},
    {&kScriptingInterfaceId, "ScriptingInterface"},
    {&kClassFactoryInterfaceId, "ClassFactoryInterface"},
    {&kLoadControlEntryId, "LoadControlEntry"},
    {&kNullGuid, "NullId"},
};

}  // namespace

std::string GuidText(const Guid& id) {
  // The text takes 39 of the 40 bytes: 32 hex digits, 4 hyphens, 2 braces and the terminator.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(id.data1), id.data2, id.data3, id.data4[0], id.data4[1],
                id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
  return text;
}

std::string GuidName(const Guid* id) {
  if (id == nullptr) return "null";
  for (const NamedId& named : kNamedIds) {
    // Compares the ids themselves, not their addresses, so a caller's own copy gets its name too.
    if (*named.id == *id) return named.name;
  }
  return GuidText(*id);
}

std::string TextArgument(const char* text) {
  return text == nullptr ? "null" : valuetext::QuoteText(text);
}

std::string ValueArgument(const HostState& state, const HostValue* value) {
  if (value == nullptr) return "null";
  return PrintValueText(state, *value, kValueArgumentLimit);
}

std::string SymbolArgument(const HostState& state, HostSymbol symbol) {
  // Wrapped as a value so that the same printer can write it; no length limit is passed, unlike in
  // ValueArgument().
  return PrintValueText(state, ValueStore::symbol(symbol));
}

}  // namespace hostsim
