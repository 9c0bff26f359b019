/*
 * Keeps counted values in reusable slots. make takes a free slot or adds one, slot checks a record
 * against the table before its data is reached, and release counts down until destroy empties the
 * slot and puts it on the free list. A slot's generation moves on at each death, so records of the
 * former value stop matching. Live counts, pins and misuse go to the ledger, and handles owned by
 * values are freed through Handles, so both must outlive the store.
 */
#include "hostsim/values/values.h"

#include <algorithm>

namespace hostsim {

// Frees the handles of values still referenced when the store goes. The ownership mark is cleared
// before the free, in the same order as in destroy.
ValueStore::~ValueStore() {
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    ValueData& d = contents(i).data;
    if (slots_[i].refs > 0 && d.handle != nullptr && handles_.isLive(d.handle)) {
      handles_.setOwnedByValue(d.handle, false);
      handles_.free(d.handle, "value");
    }
  }
}

HostValue ValueStore::make(ValueType type, ValueData** data) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    // Room first, so that giving values back never needs memory: the free
    // list and destroy's work list can hold every slot there is.
    const size_t count = slots_.size() + 1;
    if (free_.capacity() < count) free_.reserve(std::max(count, 2 * free_.capacity()));
    if (dying_.capacity() < count) dying_.reserve(std::max(count, 2 * dying_.capacity()));
    index = static_cast<uint32_t>(slots_.size());
    // A new chunk is due when the index passes the last one: index 256 gives 256 >> 8 = 1, which
    // equals the chunk count while only chunk 0 exists.
    if ((index >> kChunkBits) == chunks_.size()) {
      chunks_.reserve(chunks_.size() + 1);
      chunks_.push_back(std::make_unique<Contents[]>(size_t{1} << kChunkBits));
    }
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  s.refs = 1;
  s.pins = 0;
  s.type = type;
  Contents& c = contents(index);
  c.stamp = ledger_.stamp();
  c.data = ValueData{};
  c.data.type = type;
  ++ledger_.current.liveValues;
  if (data != nullptr) *data = &c.data;
  return {kCountedTag | (s.generation << 8), index};
}

// The slot behind a record, or null unless the record is counted, in range, referenced and of the
// current generation. A first value in slot 5 has the tag 0x140; after its death the slot is at
// generation 2, so that record's generation 1 no longer matches.
ValueStore::Slot* ValueStore::slot(const HostValue& value) {
  if (!isCounted(value) || value.payload >= slots_.size()) return nullptr;
  Slot& s = slots_[value.payload];
  if (s.refs <= 0 || (value.tag >> 8) != s.generation) return nullptr;
  return &s;
}

const ValueStore::Slot* ValueStore::slot(const HostValue& value) const {
  return const_cast<ValueStore*>(this)->slot(value);
}

ValueData* ValueStore::data(const HostValue& value) {
  return slot(value) == nullptr ? nullptr : &contents(value.payload).data;
}

const ValueData* ValueStore::data(const HostValue& value) const {
  return slot(value) == nullptr ? nullptr : &contents(value.payload).data;
}

bool ValueStore::TypeOf(const HostValue& value, ValueType* type) const {
  switch (value.tag) {
    case kIntegerTag:
      *type = kTypeInteger;
      return true;
    case kVoidTag:
      if (value.payload != 0) return false;
      *type = kTypeVoid;
      return true;
    case kSymbolTag:
      *type = kTypeSymbol;
      return true;
  }
  const Slot* s = slot(value);
  if (s == nullptr) return false;
  *type = s->type;
  return true;
}

bool ValueStore::isLive(const HostValue& value) const {
  ValueType type;
  return TypeOf(value, &type);
}

// Uncounted and dead records are ignored without a misuse, unlike in release.
void ValueStore::retain(const HostValue& value) {
  if (Slot* s = slot(value)) ++s->refs;
}

bool ValueStore::release(const HostValue& value, std::string_view op) {
  if (!isCounted(value)) {
    if (isLive(value) || isEmptyRecord(value)) return true;
    ledger_.misuse(std::string(op) + " of a record that is no value");
    return false;
  }
  Slot* s = slot(value);
  if (s == nullptr) {
    ledger_.misuse(std::string(op) + " of a value that was already released");
    return false;
  }
  if (--s->refs == 0) destroy(value.payload);
  return true;
}

// Iterative, so that a deeply nested list cannot exhaust the stack.
void ValueStore::destroy(uint32_t first) {
  std::vector<uint32_t>& dying = dying_;  // kept between calls: no allocation per value
  dying.assign(1, first);
  while (!dying.empty()) {
    const uint32_t index = dying.back();
    dying.pop_back();
    ValueData& d = contents(index).data;
    for (const HostValue& item : d.items) {
      // Uncounted entries give null here. A child is queued only when its last reference goes, so
      // a string entered twice with two references is queued once, and the work list stays within
      // the room that make reserved.
      Slot* child = slot(item);
      if (child != nullptr && --child->refs == 0) dying.push_back(item.payload);
    }
    if (d.handle != nullptr && handles_.isLive(d.handle)) {
      handles_.setOwnedByValue(d.handle, false);
      handles_.free(d.handle, "the release of a value");
    }
    Slot& s = slots_[index];
    if (s.pins > 0) {
      ledger_.misuse("a string was released while GetStringPointer still held its text");
      ledger_.current.pinnedStrings -= s.pins;
    }
    // Cleared only now, because the loop above still reads the entries through `d`.
    d = ValueData{};
    s.type = kTypeVoid;
    s.refs = 0;
    s.pins = 0;
    // The generation has 24 bits, as the tag's low byte is taken by kCountedTag. After 0xFFFFFF it
    // wraps to 1, skipping 0.
    s.generation = (s.generation + 1) & 0xFFFFFF;
    if (s.generation == 0) s.generation = 1;
    --ledger_.current.liveValues;
    free_.push_back(index);
  }
}

// Pins are counted, so each needs its own unpin; a pin takes no reference and does not keep the
// value alive.
bool ValueStore::pin(const HostValue& value) {
  Slot* s = slot(value);
  if (s == nullptr) return false;
  ++s->pins;
  ++ledger_.current.pinnedStrings;
  return true;
}

bool ValueStore::unpin(const HostValue& value, std::string_view op) {
  Slot* s = slot(value);
  if (s == nullptr || s->pins == 0) {
    ledger_.misuse(std::string(op) + " without GetStringPointer");
    return false;
  }
  --s->pins;
  --ledger_.current.pinnedStrings;
  return true;
}

std::vector<HostValue> ValueStore::liveSince(uint64_t sinceStamp) const {
  std::vector<std::pair<uint64_t, HostValue>> found;
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    const uint64_t stamp = contents(i).stamp;
    // A freed slot's contents keep their old stamp, so the reference count has to be tested too.
    if (s.refs > 0 && stamp > sinceStamp) {
      found.push_back({stamp, HostValue{kCountedTag | (s.generation << 8), i}});
    }
  }
  // Slots are reused, so index order is not age order; the stamps give it.
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<HostValue> values;
  for (const auto& entry : found) values.push_back(entry.second);
  return values;
}

}  // namespace hostsim
