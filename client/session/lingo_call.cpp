/*
 * Carries values across the border between the command line and the host. Text arguments go from
 * UTF-8 to Windows-1252 and into a host string, while VALUE goes through the host's parser.
 * Failures come back as a CallResult or are reported on the error stream and returned as false. On
 * the way back, a result's type is asked before its content is read, and another type gives
 * nothing.
 */
#include "client/session/lingo_call.h"

#include <iterator>
#include <string>

#include "client/forms/value_text_error.h"
#include "client/forms/whole_stream.h"
#include "client/session/call_result.h"
#include "client/session/exit_status.h"
#include "host/value_types.h"
#include "persist/saved_value_format.h"
#include "valuetext/parse_error.h"
#include "valuetext/windows1252.h"

namespace client {
namespace {

// The module converts the file name into a buffer of 256 bytes, its
// terminating zero included; a longer name would be cut short silently and
// name another file.
constexpr size_t kMaxFileNameBytes = 255;

// Removes the whole run of line ends, so "5\r\n\n" becomes "5"; line ends inside the text stay.
std::string WithoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

CallResult TextArgument(hostsim::Host& host, std::string_view name, std::string_view utf8,
                        size_t maxBytes, HostValue* value) {
  std::string text, problem;
  if (!valuetext::Utf8ToWindows1252(utf8, &text, &problem)) {
    return CallResult::Usage(std::string(name) + " cannot be a Lingo string: " + problem);
  }
  // Measured after the conversion, since the limit counts Windows-1252 bytes: 255 letters é take
  // 510 bytes in UTF-8 and still fit.
  if (text.size() > maxBytes) {
    return CallResult::Usage(std::string(name) + " is longer than " + std::to_string(maxBytes) +
                             " bytes in Windows-1252, the most the module takes");
  }
  host.values()->MakeStringValue(text.c_str(), value);
  return CallResult::Ok();
}

}  // namespace

int UsageError(std::ostream& err, const std::string& message) {
  return Report(CallResult::Usage(message), err);
}

bool StringArgument(hostsim::Host& host, std::string_view name, std::string_view utf8,
                    HostValue* value, std::ostream& err) {
  // npos is the largest size there is, so the length test cannot fail here.
  return Report(TextArgument(host, name, utf8, std::string::npos, value), err) == kExitOk;
}

CallResult FileNameArgument(hostsim::Host& host, std::string_view utf8, HostValue* value) {
  return TextArgument(host, "FILE", utf8, kMaxFileNameBytes, value);
}

bool FileNameArgument(hostsim::Host& host, std::string_view utf8, HostValue* value,
                      std::ostream& err) {
  return Report(FileNameArgument(host, utf8, value), err) == kExitOk;
}

bool ValueArgument(hostsim::Host& host, const std::string& argument, HostValue* value,
                   Streams& io) {
  std::string text;
  const bool fromStdin = argument == "-";
  if (!fromStdin) text = argument;
  if (fromStdin) {
    if (!ReadWholeStream(io.in, &text)) {
      UsageError(io.err, "cannot read VALUE from standard input");
      return false;
    }
    // Stripped before parsing, so the same text is parsed and quoted in an error. Text given as an
    // argument is left as it is.
    text = WithoutLineEnd(std::move(text));
  }
  try {
    // The module would store a string cut short at a zero byte. Lists one
    // level past the file's limit still reach the module, which names it.
    *value = host.parse(text, valuetext::ZeroBytes::kRefused, format::kMaxNesting + 1);
  } catch (const valuetext::ParseError& e) {
    ReportUnreadableValue(io.err, fromStdin ? "VALUE (standard input)" : "VALUE", text, e.column(),
                          e.what());
    return false;
  }
  return true;
}

void AddProperty(hostsim::Host& host, HostValue& propList, const char* name,
                 const HostValue& entry) {
  HostSymbol symbol = 0;
  host.values()->InternSymbol(name, &symbol);
  HeldValue property(host);
  host.values()->MakeSymbolValue(symbol, property.slot());
  host.lists()->AddProperty(&propList, &property.get(), &entry);
}

void AddPrefsFolderEntry(hostsim::Host& host, HostValue& propList) {
  HeldValue one(host);
  host.values()->MakeIntegerValue(1, one.slot());
  AddProperty(host, propList, "prefsFolder", one.get());
}

std::optional<int32_t> IntegerResult(hostsim::Host& host, const HostValue& result) {
  // Starts as void, so a lookup that leaves it untouched counts as no integer.
  ValueType type = kTypeVoid;
  host.values()->GetValueType(&result, &type);
  if (type != kTypeInteger) return std::nullopt;
  return static_cast<int32_t>(result.payload);  // the host keeps integers in the payload
}

std::optional<std::string> StringResult(hostsim::Host& host, const HostValue& result) {
  ValueType type = kTypeVoid;
  host.values()->GetValueType(&result, &type);
  if (type != kTypeString) return std::nullopt;
  const char* text = nullptr;
  // On this path nothing was obtained, so nothing is released.
  if (host.values()->GetStringPointer(&result, &text) != kStatusOk || text == nullptr) {
    return std::nullopt;
  }
  // Converted into a string of its own before the release, after which the pointer must not be
  // used.
  std::string utf8 = valuetext::Windows1252ToUtf8(text);
  host.values()->ReleaseStringPointer(&result);
  return utf8;
}

}  // namespace client
