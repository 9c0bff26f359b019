#include "client/forms/value_walk.h"

#include <vector>

#include "client/forms/value_access.h"

namespace client {
namespace {

struct Frame {
  HeldValue held;  // the list's reference, but for the walk's own value
  HostValue list;
  ValueType type;
  int32_t count;
  int32_t next = 0;           // the entry last begun
  bool propertyDone = false;  // of entry `next`, in a property list
};

}  // namespace

void WalkValue(hostsim::Host& host, const HostValue& value, ValueVisitor& visitor) {
  std::vector<Frame> frames;
  // Takes `entry` (a reference of its own, or the root's, not held).
  auto visit = [&](HeldValue entry, bool held) {
    const int depth = static_cast<int>(frames.size());
    const HostValue v = held ? entry.get() : value;
    const ValueType type = TypeOf(host, v);
    const int32_t count = IsList(type) ? EntryCount(host, v) : 0;
    if (count <= 0) {
      visitor.Scalar(v, depth);
      return;
    }
    visitor.BeginListValue(v, type, count, depth);
    frames.push_back(Frame{std::move(entry), v, type, count});
  };
  visit(HeldValue(host), false);
  while (!frames.empty() && visitor.Going()) {
    Frame& top = frames.back();
    const int depth = static_cast<int>(frames.size());
    if (top.type == kTypePropList && top.next > 0 && !top.propertyDone) {
      top.propertyDone = true;
      visitor.BeforeValue(depth);
      HeldValue entry(host, EntryAt(host, top.list, top.next));
      visit(std::move(entry), true);  // may push: `top` is not used after this
      continue;
    }
    if (top.next == top.count) {
      visitor.EndList(top.type, top.count, depth - 1);
      frames.pop_back();
      continue;
    }
    ++top.next;
    visitor.BeforeEntry(top.next, depth);
    if (top.type == kTypePropList) {
      top.propertyDone = false;
      HeldValue property(host, PropertyAt(host, top.list, top.next));
      visit(std::move(property), true);
    } else {
      HeldValue entry(host, EntryAt(host, top.list, top.next));
      visit(std::move(entry), true);
    }
  }
}

}  // namespace client
