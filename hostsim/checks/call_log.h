// The call log: each host operation with the arguments that tests look at,
// in order, as one line "object.Operation(arg, arg)". The object names are
// the ones the fault plan uses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hostsim {

class CallLog {
 public:
  void add(std::string line);
  void clear();
  // Switched off, add() keeps nothing and the host objects skip formatting
  // their arguments (for benchmarks).
  void enable(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }

  const std::vector<std::string>& lines() const { return lines_; }
  // The lines whose operation starts with prefix ("stream." or
  // "file2.Exists"), in order.
  std::vector<std::string> matching(std::string_view prefix) const;
  // Just the "object.Operation" names of the lines matching prefix.
  std::vector<std::string> names(std::string_view prefix = {}) const;
  // Every line, one per line, for failure messages.
  std::string text() const;

 private:
  std::vector<std::string> lines_;
  bool enabled_ = true;
};

}  // namespace hostsim
