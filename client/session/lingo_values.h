// What every front end needs of Lingo values around a call: the file name
// argument, the options, and reading the values that calls answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/session/outcome.h"
#include "hostsim/lingo_driver.h"
#include "hostsim/values/held_value.h"

namespace client {

using hostsim::HeldArguments;
using hostsim::HeldValue;
using hostsim::LingoResult;

// The module converts the file name into a buffer of 256 bytes, its
// terminating zero included; a longer name would be cut short silently and
// name another file.
inline constexpr size_t kMaxFileNameBytes = 255;

// A Lingo string of the UTF-8 text, at most maxBytes of Windows-1252, or
// the bad input named `name` that says why not.
Outcome TextArgument(hostsim::Host& host, std::string_view name, std::string_view utf8,
                     size_t maxBytes, HostValue* value);

// The file name argument: a Lingo string that the module can take whole
// (at most 255 bytes of Windows-1252), or the bad input "FILE".
Outcome FileNameArgument(hostsim::Host& host, std::string_view utf8, HostValue* value);

// Adds the entry #name: entry to a property list; the list takes a
// reference of its own to the entry.
void AddProperty(hostsim::Host& host, HostValue& propList, const char* name,
                 const HostValue& entry);

// Adds #prefsFolder: 1, the option both save and load take.
void AddPrefsFolderEntry(hostsim::Host& host, HostValue& propList);

// The integer the result holds, if it is an integer.
std::optional<int32_t> IntegerResult(hostsim::Host& host, const HostValue& result);

// The text of a Lingo string result, as UTF-8, if it is a string.
std::optional<std::string> StringResult(hostsim::Host& host, const HostValue& result);

}  // namespace client
