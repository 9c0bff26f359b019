// The floor: what any module of this design must do on this host to save
// or load a value, and nothing more.
//
// Its file: every host call that the module's save and load make on the
// way that succeeds, one for one (bench/floor_file.h): the file name asked
// as text and bound through a pathname with its checks, Exists, for a save
// Prepare, DeleteFile and CreateFile, the stream's open, the save's writes
// (the header's first 4 bytes apart, as a failure there must be told from
// one later, then a write for each chunk of the module's memory, each
// filled to the last byte), FinishWriting and Close, for a load the reads, moves and the
// probe exactly as persist/FORMAT.md lists them ("How the load reads").
//
// Its value: a save asks each value its type and its contents once (one
// getter; an integer's number is in its record), each distinct symbol its
// name once, each list its count and entries, and copies every text once,
// the pass that its conversion to Mac Roman needs at the least. A load
// interns each name of the table once, makes every value and list with
// the host's makers in the order of the file, and makes each text from the
// bytes where it was read, after one pass over them at memory speed, the
// least its conversion must look at (a module converts in that pass the
// few bytes that differ).
//
// Its memory: what the design makes a module ask of the host. A save
// puts the whole file together before it touches the old one, so its
// bytes go into chunks of host handles as the module's chain makes them
// (persist/chunk_chain.h) and are written from there; a load reads the
// value, the table and the symbols into handles of their sizes. On the
// strict host each fresh handle is filled with marker bytes, which both
// sides pay alike; above the system's largest threshold for reusing
// freed memory, both pay the page faults of a fresh block.
//
// Nothing here encodes or decodes while it is timed: the save copies the
// module's bytes, and the load's plan of values is made from the file
// once, before any timing. Turning values into bytes and back is exactly
// what the module spends above the floor.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bench/file_bytes.h"
#include "bench/floor_file.h"
#include "bench/host_file.h"
#include "bench/variant.h"
#include "persist/byte_order.h"
#include "persist/chunk_chain.h"
#include "persist/saved_value_format.h"

namespace bench {
namespace {

// The top bits of every byte of text, ORed: one pass at memory speed, the
// least that a conversion between Windows-1252 and Mac Roman must look at.
unsigned char UpperBits(const char* text, size_t count) {
  size_t i = 0;
  unsigned char upper = 0;
#if defined(__SSE2__)
  __m128i any = _mm_setzero_si128();
  for (; count - i >= 16; i += 16) {
    any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)));
  }
  upper = _mm_movemask_epi8(any) != 0 ? 0x80 : 0;
#endif
  for (; i < count; ++i) upper |= static_cast<unsigned char>(text[i]);
  return upper & 0x80;
}

// Which symbols one walk has met. Small numbers by the symbol's number,
// stamped anew for each walk: cheaper than any lookup a module could make
// without knowing how the host numbers them. Larger ones, which a host
// that numbers sparsely gives, in open addressing emptied for each walk
// (a save's lookup starts empty, and in memory the machine's caches have
// just seen) and kept at its size: the least a module must do for those.
class SeenSymbols {
 public:
  void NextWalk() {
    ++walk_;
    if (used_ == 0) return;
    std::fill(slots_.begin(), slots_.end(), Slot{0, 0});
    used_ = 0;
  }
  bool FirstTime(HostSymbol symbol) {
    if (symbol < kDirectNumbers) {
      if (symbol >= stamps_.size()) stamps_.resize(symbol + 1024, 0);
      if (stamps_[symbol] == walk_) return false;
      stamps_[symbol] = walk_;
      return true;
    }
    return FirstTimeHashed(symbol);
  }

 private:
  static constexpr HostSymbol kDirectNumbers = 1u << 22;
  struct Slot {
    HostSymbol symbol;
    uint32_t walk;  // 0: empty
  };
  static uint32_t Mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    return h ^ (h >> 16);
  }
  bool FirstTimeHashed(HostSymbol symbol) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = Mix(symbol) & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.walk == 0) {
        slot = {symbol, walk_};
        ++used_;
        return true;
      }
      if (slot.symbol == symbol) {
        if (slot.walk == walk_) return false;
        slot.walk = walk_;
        return true;
      }
    }
  }
  void Grow() {
    std::vector<Slot> old(slots_.empty() ? 1024 : slots_.size() * 2, Slot{0, 0});
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.walk == 0) continue;
      size_t i = Mix(slot.symbol) & mask;
      while (slots_[i].walk != 0) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<uint32_t> stamps_;
  std::vector<Slot> slots_;
  size_t used_ = 0;
  uint32_t walk_ = 0;
};

// A handle of the host's memory, locked while this lives.
class LockedHandle {
 public:
  LockedHandle(HostMemoryInterface* memory, uint32_t size) : memory_(memory) {
    handle_ = memory->NewHandle(size);
    if (handle_ != nullptr) bytes_ = static_cast<char*>(memory->LockHandle(handle_));
  }
  ~LockedHandle() {
    if (handle_ == nullptr) return;
    if (bytes_ != nullptr) memory_->UnlockHandle(handle_);
    memory_->FreeHandle(handle_);
  }
  LockedHandle(const LockedHandle&) = delete;
  LockedHandle& operator=(const LockedHandle&) = delete;
  // Null when the host gave no memory.
  char* bytes() const { return bytes_; }

 private:
  HostMemoryInterface* memory_;
  HostHandle handle_ = nullptr;
  char* bytes_ = nullptr;
};

class FloorSave : public Variant {
 public:
  explicit FloorSave(const ShapeContext& shape)
      : host_(shape.session.host()),
        values_(host_.values()),
        lists_(host_.lists()),
        memory_(host_.memory()),
        value_(shape.value),
        bytes_(shape.moduleBytes),
        name_(host_.makeString(shape.directory + "/floor_save")),
        table_(LoadBe32(reinterpret_cast<const uint8_t*>(shape.moduleBytes.data()) +
                        format::kTablePositionOffset)) {}
  ~FloorSave() override { host_.release(name_); }

  int Run() override {
    FloorFile file(host_, name_);
    if (int e = file.status()) return e;
    seen_.NextWalk();
    Walk(value_);
    // The file put together in host memory, each chunk filled to the last
    // byte: the header and the value in one chain, the table in another.
    const auto end = static_cast<uint32_t>(bytes_.size());
    ChunkChain value(memory_, ChunkChain::Sizes::kLargeAfterFirst);
    ChunkChain table(memory_, ChunkChain::Sizes::kDoubling);
    if (value.Append(bytes_.data(), table_) != error::kOk ||
        table.Append(bytes_.data() + table_, end - table_) != error::kOk) {
      return kMemoryFailed;
    }
    if (int e = file.Replace()) return e;
    // The header's first 4 bytes apart, as a failure there must be told
    // from one later, then a write for each chunk.
    if (int e = file.Write(value.First(), format::kTablePositionOffset)) return e;
    bool first = true;
    const auto piece = [&](const uint8_t* bytes, uint32_t count) -> ErrorCode {
      if (first) {
        first = false;
        bytes += format::kTablePositionOffset;
        count -= format::kTablePositionOffset;
      }
      return file.Write(bytes, count) == 0 ? error::kOk : error::kWrite;
    };
    if (value.EachPiece(piece) != error::kOk || table.EachPiece(piece) != error::kOk) {
      return kWriteFailed;
    }
    return file.Finish();
  }

 private:
  void Walk(const HostValue& value) {
    ValueType type = kTypeVoid;
    values_->GetValueType(&value, &type);
    switch (type) {
      case kTypeFloat: {
        double number = 0;
        values_->ValueToFloat(&value, &number);
        break;
      }
      case kTypeString: {
        const char* text = nullptr;
        values_->GetStringPointer(&value, &text);
        const size_t length = std::strlen(text) + 1;
        if (copy_.size() < length) copy_.resize(length);
        std::memcpy(copy_.data(), text, length);
        values_->ReleaseStringPointer(&value);
        break;
      }
      case kTypeSymbol:
        if (seen_.FirstTime(value.payload)) {
          char name[format::kSymbolTextBufferSize + 1];
          values_->SymbolToText(value.payload, name, sizeof name);
        }
        break;
      case kTypeList:
      case kTypePropList: {
        const int32_t n = lists_->CountEntries(&value);
        for (int32_t i = 1; i <= n; ++i) {
          HostValue item;
          if (type == kTypePropList) {
            lists_->GetPropertyName(&value, i, &item);
            Walk(item);
            values_->ReleaseValue(&item);
          }
          lists_->GetEntry(&value, i, &item);
          Walk(item);
          values_->ReleaseValue(&item);
        }
        break;
      }
      default:
        break;  // an integer is its record; nothing else occurs in the shapes
    }
  }

  hostsim::Host& host_;
  // Held as a module holds the services it was given.
  HostValueInterface* values_;
  HostListInterface* lists_;
  HostMemoryInterface* memory_;
  const HostValue& value_;
  const std::vector<char>& bytes_;
  HostValue name_;
  uint32_t table_;  // where the table begins in the file
  SeenSymbols seen_;
  std::vector<char> copy_;
};

// One call on the load's stream: a move, or a read of count bytes into the
// buffer at the offset where they lie in the file.
struct StreamStep {
  bool read;
  uint32_t position;  // where the stream is set to, or where the read begins
  uint32_t count;
};

// The load's reads and moves of a valid file, as persist/FORMAT.md lists
// them: the header in two reads; with symbols the table's position, the
// probe of the byte where the smallest table of that count would end, the
// move back, the table's entries in reads that each ask for exactly the
// bytes the remaining entries must at least hold, the move to the value
// and its one read. Without symbols the probe of the byte before the
// table's position, the move to the value and its read.
std::vector<StreamStep> LoadSteps(const uint8_t* file, std::vector<uint32_t>* names) {
  std::vector<StreamStep> steps;
  steps.push_back({true, 0, format::kTablePositionOffset});
  steps.push_back(
      {true, format::kTablePositionOffset, format::kValueOffset - format::kTablePositionOffset});
  const uint32_t table = LoadBe32(file + format::kTablePositionOffset);
  const uint32_t count = LoadBe32(file + format::kSymbolCountOffset);
  if (count == 0) {
    steps.push_back({false, table - 1, 0});
    steps.push_back({true, table - 1, 1});
  } else {
    const uint32_t probe = table + count * format::kSmallestNameEntry - 1;
    steps.push_back({false, table, 0});
    steps.push_back({false, probe, 0});
    steps.push_back({true, probe, 1});
    steps.push_back({false, table, 0});
    uint32_t held = 0;    // table bytes read
    uint32_t parsed = 0;  // of them, whole entries
    for (uint32_t entry = 0; entry < count;) {
      const uint32_t unparsed = held - parsed;
      uint32_t needed = (count - entry) * format::kSmallestNameEntry;
      if (unparsed >= format::kNameLengthSize) {
        const uint16_t length = LoadBe16(file + table + parsed);
        needed += format::kNameLengthSize + length - format::kSmallestNameEntry;
        if (unparsed >= format::kNameLengthSize + length) {
          names->push_back(table + parsed + format::kNameLengthSize);
          parsed += format::kNameLengthSize + length;
          ++entry;
          continue;
        }
      }
      steps.push_back({true, table + held, needed - unparsed});
      held += needed - unparsed;
    }
  }
  steps.push_back({false, format::kValueOffset, 0});
  steps.push_back({true, format::kValueOffset, table - format::kValueOffset});
  return steps;
}

// The value as the load must make it, in the order it is made.
struct Node {
  ValueType type = kTypeVoid;
  // An integer's number, a list's count, a symbol's index, a float's index
  // in the numbers, a text's offset in the file.
  uint32_t word = 0;
  uint32_t length = 0;  // a text's bytes before its zero byte
};

class FloorLoad : public Variant {
 public:
  explicit FloorLoad(const ShapeContext& shape)
      : host_(shape.session.host()),
        values_(host_.values()),
        lists_(host_.lists()),
        memory_(host_.memory()),
        name_(host_.makeString(shape.directory + "/floor_load")) {
    WriteWholeFile(shape.directory + "/floor_load", shape.moduleBytes.data(),
                   shape.moduleBytes.size());
    const auto* file = reinterpret_cast<const uint8_t*>(shape.moduleBytes.data());
    table_ = LoadBe32(file + format::kTablePositionOffset);
    tableBytes_ = static_cast<uint32_t>(shape.moduleBytes.size()) - table_;
    steps_ = LoadSteps(file, &names_);
    uint32_t at = format::kValueOffset;
    Plan(file, at);
  }
  ~FloorLoad() override { host_.release(name_); }

  int Run() override {
    // The value's bytes, the table's and its symbols, each in a handle of
    // its own size.
    const LockedHandle value(memory_, table_ - format::kValueOffset);
    const LockedHandle table(memory_, tableBytes_);
    const LockedHandle symbols(memory_, static_cast<uint32_t>(names_.size() * sizeof(HostSymbol)));
    if (value.bytes() == nullptr || (tableBytes_ > 0 && table.bytes() == nullptr) ||
        (!names_.empty() && symbols.bytes() == nullptr)) {
      return kMemoryFailed;
    }
    const auto place = [&](uint32_t position) {
      if (position < format::kValueOffset) return header_ + position;
      if (position < table_) return value.bytes() + (position - format::kValueOffset);
      return table.bytes() + (position - table_);
    };
    {
      FloorFile file(host_, name_);
      if (int e = file.OpenForReading()) return e;
      for (const StreamStep& step : steps_) {
        if (int e = step.read ? file.Read(place(step.position), step.count)
                              : file.SetPosition(step.position)) {
          return e;
        }
      }
    }
    auto* made = reinterpret_cast<HostSymbol*>(symbols.bytes());
    for (size_t i = 0; i < names_.size(); ++i) {
      const char* name = place(names_[i]);
      upper_ |= UpperBits(name, std::strlen(name));
      values_->InternSymbol(name, &made[i]);
    }
    valueBytes_ = value.bytes();
    symbols_ = made;
    size_t next = 0;
    HostValue result = Make(next);
    values_->ReleaseValue(&result);
    return 0;
  }

 private:
  // The plan of the value record at `at`, made from the file's bytes.
  void Plan(const uint8_t* file, uint32_t& at) {
    Node node;
    node.type = LoadBe32(file + at);
    at += format::kTypeCodeSize;
    switch (node.type) {
      case kTypeInteger:
        node.word = LoadBe32(file + at);
        at += format::kWordSize;
        break;
      case kTypeSymbol:
        node.word = LoadBe16(file + at);
        at += format::kSymbolIndexSize;
        break;
      case kTypeFloat:
        node.word = static_cast<uint32_t>(numbers_.size());
        numbers_.push_back(LoadDouble(file + at));
        at += format::kDoubleSize;
        break;
      case kTypeString: {
        const uint32_t stored = LoadBe32(file + at);
        node.word = at + format::kLengthSize;
        node.length = stored - 1;
        at += format::kLengthSize + stored;
        break;
      }
      case kTypeList:
      case kTypePropList: {
        node.word = LoadBe16(file + at);
        at += format::kCountSize;
        nodes_.push_back(node);
        const uint32_t records = node.word * (node.type == kTypePropList ? 2 : 1);
        for (uint32_t i = 0; i < records; ++i) Plan(file, at);
        return;
      }
      default:
        break;  // nothing else occurs in the shapes
    }
    nodes_.push_back(node);
  }

  HostValue Make(size_t& next) {
    const Node& node = nodes_[next++];
    HostValue value = kVoidValue;
    switch (node.type) {
      case kTypeInteger:
        values_->MakeIntegerValue(static_cast<int32_t>(node.word), &value);
        break;
      case kTypeFloat:
        values_->MakeFloatValue(numbers_[node.word], &value);
        break;
      case kTypeString: {
        const char* text = valueBytes_ + (node.word - format::kValueOffset);
        upper_ |= UpperBits(text, node.length);
        values_->MakeStringValue(text, &value);
        break;
      }
      case kTypeSymbol:
        values_->MakeSymbolValue(symbols_[node.word], &value);
        break;
      case kTypeList:
        lists_->NewList(&value);
        for (uint32_t i = 0; i < node.word; ++i) {
          HostValue entry = Make(next);
          lists_->AppendToList(&value, &entry);
          values_->ReleaseValue(&entry);
        }
        break;
      case kTypePropList:
        lists_->NewPropertyList(&value);
        for (uint32_t i = 0; i < node.word; ++i) {
          HostValue property = Make(next);
          HostValue entry = Make(next);
          lists_->AddProperty(&value, &property, &entry);
          values_->ReleaseValue(&property);
          values_->ReleaseValue(&entry);
        }
        break;
      default:
        break;
    }
    return value;
  }

  hostsim::Host& host_;
  HostValueInterface* values_;
  HostListInterface* lists_;
  HostMemoryInterface* memory_;
  HostValue name_;
  uint32_t table_ = 0;       // where the table begins in the file
  uint32_t tableBytes_ = 0;  // the table's bytes, to the file's end
  char header_[format::kValueOffset] = {};
  std::vector<StreamStep> steps_;
  std::vector<uint32_t> names_;  // where each name of the table lies in the file
  // While a load runs: its value's bytes and its symbols, entry i of index i.
  const char* valueBytes_ = nullptr;
  const HostSymbol* symbols_ = nullptr;
  std::vector<Node> nodes_;
  std::vector<double> numbers_;
  unsigned char upper_ = 0;  // kept, so that the passes over the text are made
};

}  // namespace

std::unique_ptr<Variant> MakeFloor(Op op, const ShapeContext& shape) {
  if (op == Op::kSave) return std::make_unique<FloorSave>(shape);
  return std::make_unique<FloorLoad>(shape);
}

}  // namespace bench
