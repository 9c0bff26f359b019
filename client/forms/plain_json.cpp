#include "client/forms/plain_json.h"

#include <nlohmann/json.hpp>
#include <set>

#include "client/forms/json_value.h"

namespace client {
namespace {

using Json = nlohmann::ordered_json;

// The name of a key that an object can take: a string, or a symbol's name.
const std::string* KeyName(const Json& key) {
  if (key.is_string()) return key.get_ptr<const std::string*>();
  if (key.is_object() && key.size() == 1 && key.contains("symbol")) {
    return key["symbol"].get_ptr<const std::string*>();
  }
  return nullptr;
}

// Two names that read back as one property: a name read as a symbol
// compares without regard to ASCII case, as symbols do.
std::string ReadBackIdentity(const std::string& name) {
  if (!IsPlainSymbolName(name)) return name;
  std::string folded = name;
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// The lossless form made plain.
Json Plain(const Json& tagged) {
  if (tagged.is_array()) {
    Json list = Json::array();
    for (const Json& entry : tagged) list.push_back(Plain(entry));
    return list;
  }
  if (!tagged.is_object()) return tagged;  // null, numbers, strings
  if (tagged.contains("symbol")) return tagged["symbol"];
  if (tagged.contains("point")) return tagged["point"];
  if (tagged.contains("rect")) return tagged["rect"];
  if (tagged.contains("proplist")) {
    const Json& pairs = tagged["proplist"];
    std::set<std::string> names;
    bool named = true;
    for (const Json& pair : pairs) {
      const std::string* name = KeyName(pair[0]);
      if (name == nullptr || !names.insert(ReadBackIdentity(*name)).second) {
        named = false;
        break;
      }
    }
    if (named) {
      Json object = Json::object();
      for (const Json& pair : pairs) object[*KeyName(pair[0])] = Plain(pair[1]);
      return object;
    }
    Json list = Json::array();
    for (const Json& pair : pairs) list.push_back(Json::array({Plain(pair[0]), Plain(pair[1])}));
    return list;
  }
  return nullptr;  // inf, NaN, the host's other kinds
}

}  // namespace

std::string PlainJsonText(hostsim::Host& host, const HostValue& value, bool pretty) {
  return Plain(Json::parse(JsonText(host, value))).dump(pretty ? 2 : -1);
}

}  // namespace client
