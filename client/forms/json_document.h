// JSON text to a document of the JSON library, keeping each number's text
// so that a float's digits are read as value text reads them, and the
// place of the value being read for the problem's message.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "client/forms/json_value.h"

namespace client {

// False with both forms of the problem: a message ("at byte N: ..." or
// "at /1/0: ...") and its parts.
bool ReadJsonDocument(std::string_view text, nlohmann::json* document, std::string* problem,
                      JsonProblem* parts);

}  // namespace client
