/*
 * Renders a value by recursion: a list with entries is spread over lines, and anything else is
 * left to the host's own print.
 */
#include "cli/pretty_print.h"

#include "cli/value_access.h"

namespace cli {
namespace {

// The caller has already indented the first line, so depth affects only the lines after it. For
// [1, [2]] at depth 0, the 1 is indented by 2 spaces, the 2 by 4 and the inner closing bracket by
// 2.
void print(hostsim::Host& host, const HostValue& value, int depth, std::string& out) {
  const ValueType type = typeOf(host, value);
  const int32_t n = isList(type) ? entryCount(host, value) : 0;
  if (n == 0) {  // not a list, or an empty one: [] and [:] as on one line
    out += host.print(value);
    return;
  }
  const std::string indent(2 * static_cast<size_t>(depth + 1), ' ');
  out += "[\n";
  for (int32_t i = 1; i <= n; ++i) {
    out += indent;
    if (type == kTypePropList) {
      HeldValue property(host);
      *property.slot() = propertyAt(host, value, i);
      print(host, property.get(), depth + 1, out);
      out += ": ";
    }
    HeldValue entry(host);
    *entry.slot() = entryAt(host, value, i);
    print(host, entry.get(), depth + 1, out);
    out += i < n ? ",\n" : "\n";
  }
  out += std::string(2 * static_cast<size_t>(depth), ' ') + "]";
}

}  // namespace

std::string prettyValueText(hostsim::Host& host, const HostValue& value) {
  std::string out;
  print(host, value, 0, out);
  return out;
}

}  // namespace cli
