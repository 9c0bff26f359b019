/*
 * Turns JSON strings into host text, makes the empty lists that readers fill, and words their
 * failures. A reader hands fail()'s false back to the parser, which stops there, so the message
 * and parts it keeps describe the first failure.
 */
#include "client/forms/json_reading.h"

#include "client/forms/json_kinds.h"
#include "persist/saved_value_format.h"
#include "valuetext/grouped_number.h"
#include "valuetext/windows1252.h"

namespace client::json_form {

bool HostStringBytes(const std::string& utf8, std::string* bytes, std::string* why) {
  if (!valuetext::Utf8ToWindows1252(utf8, bytes, why)) return false;
  // The host makes strings from zero-terminated text.
  if (bytes->find('\0') == std::string::npos) return true;
  *why = "a string cannot hold \\u0000";
  return false;
}

hostsim::HeldValue NewListValue(hostsim::Host& host, bool properties) {
  hostsim::HeldValue list(host);
  if (properties) {
    host.lists()->NewPropertyList(list.slot());
  } else {
    host.lists()->NewList(list.slot());
  }
  return list;
}

// Sets only the place, cause and message: fail("", "x") leaves "at the top: x", while ordinaryJson
// stays as the caller set it before.
bool JsonFailure::fail(const std::string& where, const std::string& what) {
  parts.where = where.empty() ? std::string("the top") : where;
  parts.what = what;
  message = "at " + parts.where + ": " + what;
  return false;
}

std::string TooDeep() {
  // The place would be thousands of steps long: the message names none.
  return "at the top: lists nested more than " + valuetext::GroupedNumber(kMaxJsonLists) +
         " levels deep; a file takes lists nested at most " +
         valuetext::GroupedNumber(format::kMaxNesting) + " levels deep";
}

}  // namespace client::json_form
