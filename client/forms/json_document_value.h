// A document of the JSON library to a Lingo value, lists with an explicit
// stack (a level of JSON is never a level of recursion): for an object that
// the stream reader gathers whole, which is no {"proplist": ...}.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "client/forms/json_value.h"
#include "host/value.h"
#include "hostsim/host.h"

namespace client::json_form {

// `where` is the document's JSON pointer ("" for the top) and `depth` the
// lists it is in; false with the problem as JsonToValue names it.
bool DocumentToValue(hostsim::Host& host, const nlohmann::json& document, const std::string& where,
                     size_t depth, HostValue* value, std::string* problem, JsonProblem* parts);

}  // namespace client::json_form
