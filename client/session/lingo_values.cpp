/*
 * Turns UTF-8 text into Lingo values before a call and Lingo results into C++ types after it. Text
 * is converted and measured before the host makes a value, so on bad input *value is left
 * untouched. The readers check the host's type first and answer nullopt on a mismatch instead of
 * converting.
 */
#include "client/session/lingo_values.h"

#include <string>

#include "host/value_types.h"
#include "valuetext/windows1252.h"

namespace client {

Outcome TextArgument(hostsim::Host& host, std::string_view name, std::string_view utf8,
                     size_t maxBytes, HostValue* value) {
  std::string text, problem;
  if (!valuetext::Utf8ToWindows1252(utf8, &text, &problem)) {
    Outcome::Input input;
    input.name = name;
    input.problem = problem;
    return Outcome::BadInput(std::move(input));
  }
  // The limit counts converted bytes, not UTF-8 ones: 255 letters é are 510 bytes in UTF-8 but 255
  // here, and pass a limit of 255.
  if (text.size() > maxBytes) {
    Outcome::Input input;
    input.name = name;
    input.tooLongBy = text.size();
    return Outcome::BadInput(std::move(input));
  }
  host.values()->MakeStringValue(text.c_str(), value);
  return Outcome::Ok();
}

Outcome FileNameArgument(hostsim::Host& host, std::string_view utf8, HostValue* value) {
  return TextArgument(host, "FILE", utf8, kMaxFileNameBytes, value);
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
  ValueType type = kTypeVoid;
  host.values()->GetValueType(&result, &type);
  // Nullopt differs from a held 0: ModuleCalls::SaveArguments takes a result without an integer as
  // success.
  if (type != kTypeInteger) return std::nullopt;
  return static_cast<int32_t>(result.payload);  // the host keeps integers in the payload
}

std::optional<std::string> StringResult(hostsim::Host& host, const HostValue& result) {
  ValueType type = kTypeVoid;
  host.values()->GetValueType(&result, &type);
  if (type != kTypeString) return std::nullopt;
  const char* text = nullptr;
  if (host.values()->GetStringPointer(&result, &text) != kStatusOk || text == nullptr) {
    return std::nullopt;
  }
  // The conversion makes its own string, so it must come before the host's pointer is released;
  // the early return above has no pointer to give back.
  std::string utf8 = valuetext::Windows1252ToUtf8(text);
  host.values()->ReleaseStringPointer(&result);
  return utf8;
}

}  // namespace client
