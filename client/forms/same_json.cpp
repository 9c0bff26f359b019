#include "client/forms/same_json.h"

#include <cstring>
#include <ostream>
#include <streambuf>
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

// FNV-1a of what is written through it.
class HashBuffer : public std::streambuf {
 public:
  uint64_t hash() const { return hash_; }

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) add(static_cast<char>(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) add(s[i]);
    return n;
  }

 private:
  void add(char c) { hash_ = (hash_ ^ static_cast<unsigned char>(c)) * 1099511628211ull; }
  uint64_t hash_ = 14695981039346656037ull;
};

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
  HashBuffer buffer;
  std::ostream out(&buffer);
  WriteJson(host, value, false, out);
  out.flush();
  return buffer.hash();
}

}  // namespace client
