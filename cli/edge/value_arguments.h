// Turning command-line text into Lingo values: the arguments the
// subcommands pass to the module, with "-" for standard input, and the
// usage errors on standard error when the text makes no value.
#pragma once

#include <string>
#include <string_view>

#include "cli/edge/streams.h"
#include "client/session/lingo_values.h"
#include "hostsim/host.h"

namespace cli {

// Reports a usage error on stderr and returns kExitUsage, as Report does.
int UsageError(std::ostream& err, const std::string& message);

// A Lingo string of the UTF-8 text. On failure reports on stderr, naming
// the argument, and returns false.
bool StringArgument(hostsim::Host& host, std::string_view name, std::string_view utf8,
                    HostValue* value, std::ostream& err);

// The file name argument (client::FileNameArgument), reported on stderr.
bool FileNameArgument(hostsim::Host& host, std::string_view utf8, HostValue* value,
                      std::ostream& err);

// The value text of the argument VALUE; "-" reads it from standard input.
// On failure reports on stderr, pointing at the place, and returns false.
bool ValueArgument(hostsim::Host& host, const std::string& text, HostValue* value, Streams& io);

// The argument `name` (value text, or JSON with `json`); "-" reads it from
// standard input. On failure reports on stderr and returns false.
bool ReadValue(hostsim::Host& host, const std::string& name, const std::string& argument, bool json,
               Streams& io, HostValue* value);

}  // namespace cli
