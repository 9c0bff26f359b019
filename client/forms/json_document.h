// The first of the two readings of a JSON text: the text checked as JSON
// (and its numbers as a float's range allows) and its shape noted, so that
// the second reading can build each value as the parser meets it and still
// judge an array of pairs or a one-member object before its contents, as a
// whole document would be judged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/forms/json_value.h"

namespace client {

struct JsonShape {
  std::vector<uint32_t> arraySizes;  // of each array, in the order they begin
  // Of each object, in the order they begin: whether it is exactly
  // {"proplist": ...}, one member of that name once.
  std::vector<bool> proplistForms;
};

// False with both forms of the problem: a message ("at byte N: ..." or
// "at /1/0: ...") and its parts.
bool ReadJsonShape(std::string_view text, JsonShape* shape, std::string* problem,
                   JsonProblem* parts);

}  // namespace client
