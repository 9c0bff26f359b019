/*
 * Finds the one name that a mistyped word most likely meant, by counting edits, and gives none
 * when no name is close enough or several are equally close.
 */
#include "cli/commands/nearest_name.h"

#include <algorithm>

namespace cli {

// Counts insertions, deletions, changes and swaps of neighbouring letters, each as one: "laod" to
// "load" is 1.
size_t EditDistance(const std::string& a, const std::string& b) {
  // Three rows of the table of distances between the prefixes.
  std::vector<size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    // Moves the rows on by one; the oldest becomes scratch space that the next pass overwrites in
    // full. The finished row is thus in last, even when a is empty.
    before.swap(last);
    last.swap(row);
  }
  return last[b.size()];
}

std::optional<std::string> NearestName(const std::string& word,
                                       const std::vector<std::string>& names) {
  // Short words allow fewer edits, so that not every letter is replaced: 0 for one letter, 1 for
  // two, 2 from three on.
  const size_t bound = std::min<size_t>(2, word.size() > 0 ? word.size() - 1 : 0);
  std::optional<std::string> nearest;
  size_t best = bound + 1;
  bool tie = false;
  for (const std::string& name : names) {
    const size_t distance = EditDistance(word, name);
    if (distance < best) {
      best = distance;
      nearest = name;
      tie = false;
    } else if (distance == best) {
      // This also happens at bound + 1 while nothing is chosen yet, which still gives no name; a
      // closer name clears the tie.
      tie = true;
    }
  }
  if (tie) return std::nullopt;
  return nearest;
}

}  // namespace cli
