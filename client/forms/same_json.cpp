#include "client/forms/same_json.h"

#include <cstring>
#include <vector>

#include "client/forms/json_value.h"
#include "client/forms/value_access.h"
#include "persist/saved_value_format.h"

namespace client {
namespace {

using hostsim::HeldValue;

// Without a list's entries.
bool SameScalar(hostsim::Host& a, const HostValue& x, hostsim::Host& b, const HostValue& y,
                ValueType type) {
  switch (type) {
    case format::kVoid:
      return true;
    case format::kInteger:
      return x.payload == y.payload;  // the host keeps integers in the payload
    case format::kFloat: {
      // Distinct doubles, -0.0 and each NaN's bits too, have distinct text.
      double p = 0, q = 0;
      a.values()->ValueToFloat(&x, &p);
      b.values()->ValueToFloat(&y, &q);
      return std::memcmp(&p, &q, sizeof p) == 0;
    }
    case format::kString: {
      const char* s = nullptr;
      const char* t = nullptr;
      a.values()->GetStringPointer(&x, &s);
      b.values()->GetStringPointer(&y, &t);
      const bool same = s != nullptr && t != nullptr && std::strcmp(s, t) == 0;
      if (s != nullptr) a.values()->ReleaseStringPointer(&x);
      if (t != nullptr) b.values()->ReleaseStringPointer(&y);
      return same;
    }
    case format::kSymbol:
      return SymbolName(a, SymbolOf(x)) == SymbolName(b, SymbolOf(y));
    default:
      return JsonText(a, x) == JsonText(b, y);  // small: points, rects, the host's other kinds
  }
}

struct Pair {
  HeldValue x, y;  // the lists, held (but for the two values compared)
  HostValue listX, listY;
  int32_t count;
  int32_t next;  // the entry compared next, from 1
  bool properties;
};

// FNV-1a over the parts that make a value's JSON form: the same on every
// platform, and the same for two values of the same form.
class FormHash {
 public:
  uint64_t hash() const { return hash_; }

  void add(const void* bytes, size_t size) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ b[i]) * 1099511628211ull;
  }
  void add(uint32_t word) {
    const unsigned char b[4] = {
        static_cast<unsigned char>(word >> 24), static_cast<unsigned char>(word >> 16),
        static_cast<unsigned char>(word >> 8), static_cast<unsigned char>(word)};
    add(b, sizeof b);
  }
  void add(const std::string& text) {
    add(static_cast<uint32_t>(text.size()));
    add(text.data(), text.size());
  }

 private:
  uint64_t hash_ = 14695981039346656037ull;
};

// The parts of a value that is not a list, as SameScalar compares them.
void HashScalar(hostsim::Host& host, const HostValue& value, ValueType type, FormHash& hash) {
  switch (type) {
    case format::kVoid:
      return;
    case format::kInteger:
      hash.add(value.payload);
      return;
    case format::kFloat: {
      double number = 0;
      host.values()->ValueToFloat(&value, &number);
      uint64_t bits = 0;
      std::memcpy(&bits, &number, sizeof bits);
      hash.add(static_cast<uint32_t>(bits >> 32));
      hash.add(static_cast<uint32_t>(bits));
      return;
    }
    case format::kString: {
      const char* text = nullptr;
      host.values()->GetStringPointer(&value, &text);
      if (text == nullptr) return;
      const size_t size = std::strlen(text);
      hash.add(static_cast<uint32_t>(size));
      hash.add(text, size);
      host.values()->ReleaseStringPointer(&value);
      return;
    }
    case format::kSymbol:
      hash.add(SymbolName(host, SymbolOf(value)));
      return;
    default:
      hash.add(JsonText(host, value));
      return;
  }
}

}  // namespace

bool SameJsonForm(hostsim::Host& a, const HostValue& x, hostsim::Host& b, const HostValue& y) {
  std::vector<Pair> pairs;  // an explicit stack: a level of lists is no level of recursion
  // Compares one pair; a pair of lists is opened on the stack.
  auto visit = [&](HeldValue p, HeldValue q, bool held) {
    const HostValue& u = held ? p.get() : x;
    const HostValue& v = held ? q.get() : y;
    const ValueType type = TypeOf(a, u);
    if (TypeOf(b, v) != type) return false;
    if (!IsList(type)) return SameScalar(a, u, b, v, type);
    const int32_t count = EntryCount(a, u);
    if (EntryCount(b, v) != count) return false;
    if (count > 0) {
      const HostValue listX = u, listY = v;
      pairs.push_back({std::move(p), std::move(q), listX, listY, count, 1, type == kTypePropList});
    }
    return true;
  };
  if (!visit(HeldValue(a), HeldValue(b), false)) return false;
  while (!pairs.empty()) {
    Pair& top = pairs.back();
    if (top.next > top.count) {
      pairs.pop_back();
      continue;
    }
    const int32_t at = top.next++;
    const HostValue listX = top.listX, listY = top.listY;
    const bool properties = top.properties;
    if (properties && !visit(HeldValue(a, PropertyAt(a, listX, at)),
                             HeldValue(b, PropertyAt(b, listY, at)), true)) {
      return false;
    }
    // `top` may be gone: the property may have opened a pair of its own,
    // whose entries are compared before this entry's value, which is fine.
    if (!visit(HeldValue(a, EntryAt(a, listX, at)), HeldValue(b, EntryAt(b, listY, at)), true)) {
      return false;
    }
  }
  return true;
}

uint64_t JsonFormHash(hostsim::Host& host, const HostValue& value) {
  struct Open {
    HeldValue held;  // the list, held (but for the value hashed)
    HostValue list;
    int32_t count;
    int32_t next;  // the entry hashed next, from 1
    bool properties;
  };
  std::vector<Open> open;  // an explicit stack, as in SameJsonForm
  FormHash hash;
  auto visit = [&](HeldValue held, bool own) {
    const HostValue& v = own ? held.get() : value;
    const ValueType type = TypeOf(host, v);
    hash.add(type);
    if (!IsList(type)) return HashScalar(host, v, type, hash);
    const int32_t count = EntryCount(host, v);
    hash.add(static_cast<uint32_t>(count));
    if (count > 0) {
      const HostValue list = v;
      open.push_back({std::move(held), list, count, 1, type == kTypePropList});
    }
  };
  visit(HeldValue(host), false);
  while (!open.empty()) {
    Open& top = open.back();
    if (top.next > top.count) {
      open.pop_back();
      continue;
    }
    const int32_t at = top.next++;
    const HostValue list = top.list;
    if (top.properties) visit(HeldValue(host, PropertyAt(host, list, at)), true);
    visit(HeldValue(host, EntryAt(host, list, at)), true);
  }
  return hash.hash();
}

}  // namespace client
