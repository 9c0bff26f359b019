// What the subcommands share: turning command-line text into Lingo values
// and reading the values that calls answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/session/call_result.h"
#include "client/session/streams.h"
#include "hostsim/held_value.h"
#include "hostsim/lingo_driver.h"

namespace client {

using hostsim::HeldArguments;
using hostsim::HeldValue;
using hostsim::LingoResult;

// Reports a usage error on stderr and returns kExitUsage, as Report does.
int UsageError(std::ostream& err, const std::string& message);

// A Lingo string of the UTF-8 text. On failure reports on stderr, naming
// the argument, and returns false.
bool StringArgument(hostsim::Host& host, std::string_view name, std::string_view utf8,
                    HostValue* value, std::ostream& err);

// The file name argument: a Lingo string that the module can take whole
// (at most 255 bytes of Windows-1252), or the usage error that says why not.
CallResult FileNameArgument(hostsim::Host& host, std::string_view utf8, HostValue* value);
// The same, reported on stderr.
bool FileNameArgument(hostsim::Host& host, std::string_view utf8, HostValue* value,
                      std::ostream& err);

// The value text of the argument VALUE; "-" reads it from standard input.
// On failure reports on stderr, pointing at the place, and returns false.
bool ValueArgument(hostsim::Host& host, const std::string& text, HostValue* value, Streams& io);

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
