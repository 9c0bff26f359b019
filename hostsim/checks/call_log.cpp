/*
 * Keeps logged lines in call order and answers prefix queries by scanning them all and copying the
 * matches, so a result stays usable after clear().
 */
#include "hostsim/checks/call_log.h"

namespace hostsim {

void CallLog::add(std::string line) {
  if (enabled_) lines_.push_back(std::move(line));
}

void CallLog::clear() { lines_.clear(); }

std::vector<std::string> CallLog::matching(std::string_view prefix) const {
  std::vector<std::string> found;
  for (const std::string& line : lines_) {
    if (std::string_view(line).starts_with(prefix)) found.push_back(line);
  }
  return found;
}

std::vector<std::string> CallLog::names(std::string_view prefix) const {
  std::vector<std::string> found;
  for (const std::string& line : lines_) {
    if (!std::string_view(line).starts_with(prefix)) continue;
    // Cuts at the first '(': "stream.Write(4)" gives "stream.Write". A line without one is kept
    // whole.
    found.push_back(line.substr(0, line.find('(')));
  }
  return found;
}

std::string CallLog::text() const {
  std::string all;
  for (const std::string& line : lines_) all.append(line).append("\n");
  return all;
}

}  // namespace hostsim
