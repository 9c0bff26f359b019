#include "cli/edge/value_text_error.h"

#include <algorithm>
#include <string>

namespace cli {
namespace {

// At most this many characters of the line are shown.
constexpr size_t kExcerptCharacters = 72;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A tab, a line end or another control byte would move the caret off its
// place or not show.
std::string OneLine(std::string_view text) {
  std::string line(text);
  std::replace_if(
      line.begin(), line.end(),
      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, ' ');
  return line;
}

// The byte where the `count`-th character from `from` begins (or the end).
size_t Advance(std::string_view text, size_t from, size_t count) {
  size_t at = from;
  while (at < text.size() && count > 0) {
    ++at;
    while (at < text.size() && IsContinuation(text[at])) ++at;
    --count;
  }
  return at;
}

size_t Characters(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

}  // namespace

TextPlace PlaceInText(std::string_view text, size_t column) {
  TextPlace place;
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsContinuation(c)) continue;
    if (++characters == column) break;
    if (c == '\n') {
      ++place.line;
      place.column = 1;
      place.lineStart = i + 1;
    } else {
      ++place.column;
    }
  }
  return place;
}

std::string WithoutColumn(std::string_view reason) {
  // The reader says "column N: why" of the text as one run of characters.
  if (reason.starts_with("column ")) {
    if (const size_t colon = reason.find(": "); colon != std::string_view::npos) {
      return std::string(reason.substr(colon + 2));
    }
  }
  return std::string(reason);
}

void ReportUnreadableValue(std::ostream& err, std::string_view name, std::string_view text,
                           size_t column, std::string_view reason) {
  const TextPlace place = PlaceInText(text, column);
  size_t lineEnd = text.find('\n', place.lineStart);
  if (lineEnd == std::string_view::npos) lineEnd = text.size();
  const std::string_view line = text.substr(place.lineStart, lineEnd - place.lineStart);
  // A long line shows the part around the place, cut ends marked "...".
  size_t first = 0;
  const size_t length = Characters(line);
  if (length > kExcerptCharacters && place.column > kExcerptCharacters / 2) {
    first = std::min(place.column - kExcerptCharacters / 2, length - kExcerptCharacters + 1);
  }
  const size_t from = Advance(line, 0, first);
  const size_t to = Advance(line, from, kExcerptCharacters);
  const std::string before = first > 0 ? "..." : "";
  const std::string after = to < line.size() ? "..." : "";
  err << "stashbox: cannot read " << name << ": line " << place.line << ", column " << place.column
      << ": " << WithoutColumn(reason) << "\n  " << before << OneLine(line.substr(from, to - from))
      << after << "\n  " << std::string(before.size() + place.column - 1 - first, ' ') << "^\n";
}

}  // namespace cli
