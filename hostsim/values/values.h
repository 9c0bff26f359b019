// The host's Lingo values. A HostValue is {tag, payload}:
//   {1, n}      the integer n (not counted)
//   {2, 0}      VOID, type code 0 (not counted)
//   {3, s}      the symbol s (not counted)
//   {g<<8|0x40, i}  a counted value kept in slot i of the table; g is the
//               slot's generation, so a record kept after the value died
//               is recognised instead of reaching the slot's next value.
// Every counted value handed out carries one reference; the value dies
// when the last one is given back, and its entries' references (and its
// handle, for type codes 5 and 20) go with it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/value.h"
#include "host/value_types.h"
#include "hostsim/checks/ledger.h"
#include "hostsim/objects/handles.h"

namespace hostsim {

inline constexpr uint32_t kIntegerTag = 1;
inline constexpr uint32_t kVoidTag = 2;
inline constexpr uint32_t kSymbolTag = 3;
inline constexpr uint32_t kCountedTag = 0x40;

struct ValueData {
  ValueType type = kTypeVoid;
  std::string bytes;             // 3: the text, Windows-1252
  double number = 0;             // 6, 19
  int32_t ints[4] = {};          // 8, 9; 11 (as bits); 12, 16, 17; 18 (its bytes in ints[0])
  std::vector<HostValue> items;  // 7: entries; 10: property, entry, property, entry, ...
  HostHandle handle = nullptr;   // 5, 20: the value's own handle
};

class ValueStore {
 public:
  ValueStore(Ledger& ledger, Handles& handles) : ledger_(ledger), handles_(handles) {}
  ~ValueStore();
  ValueStore(const ValueStore&) = delete;
  ValueStore& operator=(const ValueStore&) = delete;

  static HostValue integer(int32_t number) { return {kIntegerTag, static_cast<uint32_t>(number)}; }
  static HostValue symbol(HostSymbol symbol) { return {kSymbolTag, symbol}; }
  static bool isEmptyRecord(const HostValue& v) { return v.tag == 0 && v.payload == 0; }

  // A new counted value of `type` with one reference; fill in its data.
  HostValue make(ValueType type, ValueData** data = nullptr);
  // The data of a live counted value; null for anything else.
  ValueData* data(const HostValue& value);
  const ValueData* data(const HostValue& value) const;
  // False when the record is no live value.
  bool TypeOf(const HostValue& value, ValueType* type) const;
  bool isLive(const HostValue& value) const;
  bool isCounted(const HostValue& value) const { return (value.tag & 0xFF) == kCountedTag; }

  // A reference of the host's own (a list keeping an entry).
  void retain(const HostValue& value);
  // Gives back one reference; `op` names the caller in the misuse that a
  // released or unknown record causes. The empty record {0, 0} is
  // accepted and ignored.
  bool release(const HostValue& value, std::string_view op);

  // Pins of GetStringPointer.
  bool pin(const HostValue& value);
  bool unpin(const HostValue& value, std::string_view op);

  // Live values stamped after `sinceStamp`, oldest first.
  std::vector<HostValue> liveSince(uint64_t sinceStamp) const;

 private:
  // What every check of a record reads, kept apart from the data and
  // packed, so that checking a value costs one small read.
  struct Slot {
    uint32_t generation = 1;
    int32_t refs = 0;  // 0: free
    int32_t pins = 0;
    ValueType type = kTypeVoid;
  };
  struct Contents {
    ValueData data;
    uint64_t stamp = 0;
  };
  static constexpr uint32_t kChunkBits = 8;  // contents are made 256 at a time
  Slot* slot(const HostValue& value);
  const Slot* slot(const HostValue& value) const;
  Contents& contents(uint32_t index) {
    return chunks_[index >> kChunkBits][index & ((1u << kChunkBits) - 1)];
  }
  const Contents& contents(uint32_t index) const {
    return chunks_[index >> kChunkBits][index & ((1u << kChunkBits) - 1)];
  }
  void destroy(uint32_t index);

  Ledger& ledger_;
  Handles& handles_;
  // Slot i and contents(i) make value i. A Slot* is good until the next
  // make; the contents never move, so a ValueData* stays good as the
  // store grows.
  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<Contents[]>> chunks_;
  std::vector<uint32_t> free_;
  std::vector<uint32_t> dying_;  // destroy's work list
};

}  // namespace hostsim
