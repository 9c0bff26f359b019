#include "bench/sample_values.h"

namespace bench {

std::string RecordsText(int entries) {
  std::string text = "[";
  for (int i = 0; i < entries; ++i) {
    if (i > 0) text += ", ";
    const std::string n = std::to_string(i);
    text += "#key" + n + ": [#id: " + n + ", #score: " + n + ".5, #name: \"player number " +
            n + "\", #kind: #kind" + std::to_string(i % 50) + ", #pos: [" + n + ", " +
            std::to_string(i * 2) + ", " + std::to_string(i * 3) + "]]";
  }
  return text + "]";
}

std::string IntegersText(int entries) {
  std::string text = "[";
  for (int i = 0; i < entries; ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(i * 7919 - 1000000);
  }
  return text + "]";
}

std::string StringsText(int entries, int length) {
  std::string text = "[";
  for (int i = 0; i < entries; ++i) {
    if (i > 0) text += ", ";
    text += '"';
    for (int c = 0; c < length; ++c) text += static_cast<char>('a' + (i + c) % 26);
    text += '"';
  }
  return text + "]";
}

}  // namespace bench
