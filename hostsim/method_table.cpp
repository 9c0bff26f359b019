/*
 * Reads a module's method table line by line and keeps the method names in order, so that a name's
 * position is its index. The constructor does all the parsing and copies the names, so the text
 * need not outlive it. indexOf then searches those names without regard to case.
 */
#include "hostsim/method_table.h"

#include <algorithm>
#include <cctype>

namespace hostsim {
namespace {

// The carriage return counts as blank, so an empty line that ends in CR LF is still seen as empty.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

// The cast is needed because isalnum is undefined for negative char values, which bytes above 127
// can be.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The Lingo identifier that the line starts with, after leading blanks.
std::string_view FirstWord(std::string_view s) {
  s = TrimLeft(s);
  const auto end = std::find_if_not(s.begin(), s.end(), isNameChar);
  return s.substr(0, static_cast<size_t>(end - s.begin()));
}

bool SameName(std::string_view a, std::string_view b) {
  // Comparing with both ends given makes names of different lengths unequal, so "get" does not
  // match "getAll".
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

MethodTable::MethodTable(std::string_view text) {
  bool first = true;
  while (!text.empty() || first) {
    // Without a line feed find gives npos, and the minimum makes the rest of the text the last
    // line.
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = TrimLeft(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    // Only the very first line can name the xtra; a later line starting with "xtra" declares a
    // method. For "xtra Foo\nnew\n* bar" the names are "new" at 0 and "bar" at 1.
    const bool xtraLine = first && SameName(FirstWord(line), "xtra");
    first = false;
    if (xtraLine || line.empty() || line.starts_with("--")) continue;
    if (line.front() == '*') line.remove_prefix(1);
    const std::string_view name = FirstWord(line);
    // A line without a leading identifier adds nothing and uses up no index.
    if (!name.empty()) names_.emplace_back(name);
  }
}

std::optional<int> MethodTable::indexOf(std::string_view name) const {
  // The first match wins, so a repeated name gives its lower index.
  for (size_t i = 0; i < names_.size(); ++i) {
    if (SameName(names_[i], name)) return static_cast<int>(i);
  }
  return std::nullopt;
}

}  // namespace hostsim
