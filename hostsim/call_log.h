// The call log: each host operation with the arguments that tests look at,
// in order, as one line "object.Operation(arg, arg)".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hostsim {

class CallLog {
 public:
  void add(std::string line);
  void clear();
  const std::vector<std::string>& lines() const { return lines_; }
  // The lines whose operation starts with prefix ("stream." or
  // "file2.Exists"), in order.
  std::vector<std::string> matching(std::string_view prefix) const;
  // Just the "object.Operation" names of the lines matching prefix.
  std::vector<std::string> names(std::string_view prefix = {}) const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace hostsim
