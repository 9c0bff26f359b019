/*
 * Puts one ValueDifference into words: its kind's name, or a whole line with the colours wrapped
 * round the parts. Each switch leaves one kind to the return after it, kChanged in the first and
 * kByPosition in the second.
 */
#include "client/forms/diff_lines.h"

#include "valuetext/grouped_number.h"

namespace client {

const char* DifferenceKindName(ValueDifference::Kind kind) {
  switch (kind) {
    case ValueDifference::Kind::kAdded:
      return "added";
    case ValueDifference::Kind::kRemoved:
      return "removed";
    case ValueDifference::Kind::kByPosition:
      return "compared by position";
    case ValueDifference::Kind::kChanged:
      break;
  }
  return "changed";
}

std::string DifferenceLine(const ValueDifference& d, const DiffColours& c) {
  const std::string path = d.path.empty() ? "(the whole value)" : d.path;
  switch (d.kind) {
    case ValueDifference::Kind::kChanged: {
      std::string line =
          path + ": " + c.removed + d.before + c.plain + " -> " + c.added + d.after + c.plain;
      // Zero leaves the suffix out. Above zero, before and after are excerpts, so the full lengths
      // and the first differing character are given as well.
      if (d.firstDifference > 0) {
        line += " (strings of " + valuetext::GroupedNumber(d.beforeLength) + " and " +
                valuetext::GroupedNumber(d.afterLength) +
                " characters, first different at character " +
                valuetext::GroupedNumber(d.firstDifference) + "; excerpts)";
      }
      return line;
    }
    case ValueDifference::Kind::kAdded:
      return c.added + "+ " + path + ": " + d.after + c.plain;
    case ValueDifference::Kind::kRemoved:
      return c.removed + "- " + path + ": " + d.before + c.plain;
    case ValueDifference::Kind::kByPosition:
      break;
  }
  // For this kind before and after hold the two lists' entry counts, not value text.
  return c.note + "# " + path + ": lists of " + d.before + " and " + d.after +
         " entries too unlike to align; their entries compared by position" + c.plain;
}

}  // namespace client
