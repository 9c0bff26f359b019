// 65535 as "65,535": how the messages of the host, the command and the
// limit walker write the format's limits.
#pragma once

#include <cstdint>
#include <string>

namespace valuetext {

inline std::string GroupedNumber(uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace valuetext
