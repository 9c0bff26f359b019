/*
 * Builds benchmark data as value text, with brackets around lists, # before symbols and a colon
 * between key and value. The text depends on the arguments alone, so repeated calls give identical
 * data.
 */
#include "bench/sample_values.h"

namespace bench {

std::string RecordsText(int entries) {
  std::string text = "[";
  for (int i = 0; i < entries; ++i) {
    if (i > 0) text += ", ";
    const std::string n = std::to_string(i);
    // Kinds repeat after 50: record 51 has #kind1, score 51.5 and pos [51, 102, 153].
    text += "#key" + n + ": [#id: " + n + ", #score: " + n + ".5, #name: \"player number " + n +
            "\", #kind: #kind" + std::to_string(i % 50) + ", #pos: [" + n + ", " +
            std::to_string(i * 2) + ", " + std::to_string(i * 3) + "]]";
  }
  return text + "]";
}

std::string IntegersText(int entries) {
  std::string text = "[";
  for (int i = 0; i < entries; ++i) {
    if (i > 0) text += ", ";
    // Runs from negative to positive: entry 126 is -2206 and entry 127 is 5713. The product must
    // fit an int, which with 32 bits allows 271182 entries.
    text += std::to_string(i * 7919 - 1000000);
  }
  return text + "]";
}

std::string StringsText(int entries, int length) {
  std::string text = "[";
  for (int i = 0; i < entries; ++i) {
    if (i > 0) text += ", ";
    text += '"';
    // Each string starts one letter later, so entry 26 equals entry 0.
    for (int c = 0; c < length; ++c) text += static_cast<char>('a' + (i + c) % 26);
    text += '"';
  }
  return text + "]";
}

std::string SymbolsText(int entries) {
  std::string text = "[";
  for (int i = 0; i < entries; ++i) {
    if (i > 0) text += ", ";
    text += "#sym" + std::to_string(i) + ": " + std::to_string(i);
  }
  return text + "]";
}

std::string BlobText(size_t bytes) {
  // "é" is two bytes of UTF-8 here and one of Windows-1252 in the value.
  std::string text = "\"";
  // Covers the quotes and the extra byte of each accented letter, one per 97 characters.
  text.reserve(bytes + bytes / 64 + 2);
  for (size_t n = 0; n < bytes; ++n) {
    if (n % 97 == 96) {
      text += "\xC3\xA9";
    } else {
      text += static_cast<char>('a' + n % 26);
    }
  }
  return text + "\"";
}

std::string DeepText(int depth) {
  std::string text;
  for (int level = 0; level < depth; ++level) {
    // Brackets stay open until the end: depth 2 gives [0, #level, "at 0", [1, #level, "at 1"]].
    text += "[" + std::to_string(level) + ", #level, \"at " + std::to_string(level) + "\"";
    if (level + 1 < depth) text += ", ";
  }
  return text + std::string(depth, ']');
}

}  // namespace bench
