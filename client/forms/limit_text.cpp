/*
 * Words a BrokenLimit as a phrase: the switch on its kind picks the wording, with what was found
 * first and the bound last.
 */
#include "client/forms/limit_text.h"

#include "valuetext/grouped_number.h"

namespace client {
namespace {

std::string Ordinal(uint64_t n) {
  // The last two digits are tested before the last one, since 11, 12 and 13 take "th" despite
  // their endings: 112 gives "112th", but 122 gives "122nd".
  const uint64_t lastTwo = n % 100;
  const char* suffix = lastTwo >= 11 && lastTwo <= 13 ? "th"
                       : n % 10 == 1                  ? "st"
                       : n % 10 == 2                  ? "nd"
                       : n % 10 == 3                  ? "rd"
                                                      : "th";
  return valuetext::GroupedNumber(n) + suffix;
}

}  // namespace

std::string LimitText(const BrokenLimit& limit) {
  const std::string bound = valuetext::GroupedNumber(limit.bound);
  switch (limit.which) {
    case BrokenLimit::Which::kNesting:
      return "lists nested " + std::to_string(limit.found) + " or more levels deep, at most " +
             bound;
    case BrokenLimit::Which::kListEntries:
      return "a list of " + std::to_string(limit.found) + " entries, at most " + bound;
    case BrokenLimit::Which::kSymbols:
      return "the " + Ordinal(limit.found) + " symbol, at most " + bound;
    case BrokenLimit::Which::kSymbolNameLength:
      return "a symbol name of " + std::to_string(limit.found) + " characters, at most " +
             std::to_string(limit.bound);
  }
  // Reached only when which matches no case above; the caller then gets an empty string.
  return {};
}

}  // namespace client
