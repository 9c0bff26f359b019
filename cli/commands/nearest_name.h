// The name a mistyped word was most likely meant to be.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli {

// The edit distance of a and b, a swap of two neighbours counting as one
// edit ("laod" is one from "load").
size_t EditDistance(const std::string& a, const std::string& b);

// The one name nearest `word`, when it is near enough to be a typing
// slip: at most two edits, and fewer than the word's length; none when
// two names are as near.
std::optional<std::string> NearestName(const std::string& word,
                                       const std::vector<std::string>& names);

}  // namespace cli
