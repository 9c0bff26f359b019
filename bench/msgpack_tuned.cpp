// msgpack-c as strong a peer as this host allows, the yardstick the module
// must match: the same file objects and host calls as the module (a file2
// bound through a pathname, the old file deleted and a new one made, one
// write; a load's header read, then one read of the rest), each symbol's
// name asked once per save, and a load that parses with a visitor making
// host values directly, strings made from the read buffer itself, each
// symbol interned through the host as the module interns it, and every
// text and name converted between Windows-1252 and Mac Roman in one pass,
// as the module's format asks.
//
// Frozen as a yardstick: change it only to mend a fault or to make it do
// the work the module must do, and say so.
//
// The file is a 4-byte big-endian length, then the packed value; symbols
// travel as ext type 1 holding the name.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <msgpack.hpp>
#include <new>
#include <string_view>
#include <vector>

#include "bench/host_file.h"
#include "bench/variant.h"
#include "persist/byte_order.h"
#include "persist/text_conversion.h"

namespace bench {
namespace {

constexpr int8_t kSymbolExt = 1;
constexpr uint32_t kLengthSize = 4;

// msgpack's sbuffer, grown as it grows (8 KiB, then doubling), with room
// that can be taken before it is filled: a text is converted to Mac Roman
// as it is copied in, in one pass.
class PackBuffer {
 public:
  PackBuffer() = default;
  ~PackBuffer() { std::free(data_); }
  PackBuffer(const PackBuffer&) = delete;
  PackBuffer& operator=(const PackBuffer&) = delete;

  void write(const char* bytes, size_t count) { std::memcpy(Take(count), bytes, count); }
  // count bytes at the end, to be filled by the caller.
  char* Take(size_t count) {
    if (alloc_ - size_ < count) Expand(count);
    char* at = data_ + size_;
    size_ += count;
    return at;
  }
  char* data() { return data_; }
  size_t size() const { return size_; }

 private:
  void Expand(size_t count) {
    size_t grown = alloc_ > 0 ? alloc_ * 2 : 8192;
    while (grown < size_ + count) grown *= 2;
    void* moved = std::realloc(data_, grown);
    if (moved == nullptr) throw std::bad_alloc();
    data_ = static_cast<char*>(moved);
    alloc_ = grown;
  }

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t alloc_ = 0;
};

// Each symbol's name as the host gave it, for the length of one save; a
// table of open addressing, emptied between saves by a new stamp.
class SymbolNames {
 public:
  void NextSave() {
    ++save_;
    used_ = 0;
    text_.clear();
  }
  std::string_view Name(HostValueInterface* values, HostSymbol symbol) {
    if (2 * (used_ + 1) > slots_.size()) Grow();
    Slot* slot = Find(symbol);
    if (slot->save != save_) {
      char name[256];
      values->SymbolToText(symbol, name, sizeof name);
      ConvertShortText(name, static_cast<uint32_t>(std::strlen(name)), kWindowsToMac);
      *slot = {symbol, save_, static_cast<uint32_t>(text_.size()),
               static_cast<uint32_t>(std::strlen(name))};
      text_.append(name, slot->length);
      ++used_;
    }
    return {text_.data() + slot->at, slot->length};
  }

 private:
  struct Slot {
    HostSymbol symbol = 0;
    uint32_t save = 0;
    uint32_t at = 0;
    uint32_t length = 0;
  };
  Slot* Find(HostSymbol symbol) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = symbol & mask;; i = (i + 1) & mask) {
      if (slots_[i].save != save_ || slots_[i].symbol == symbol) return &slots_[i];
    }
  }
  void Grow() {
    std::vector<Slot> old(std::max<size_t>(64, 2 * slots_.size()));
    old.swap(slots_);
    for (const Slot& s : old) {
      if (s.save == save_) *Find(s.symbol) = s;
    }
  }

  std::vector<Slot> slots_;
  std::string text_;
  uint32_t save_ = 0;
  size_t used_ = 0;
};

class TunedSave : public Variant {
 public:
  explicit TunedSave(const ShapeContext& shape)
      : host_(shape.session.host()),
        values_(host_.values()),
        lists_(host_.lists()),
        value_(shape.value),
        file_(shape.directory + "/msgpack_tuned_save") {}

  int Run() override {
    HostFile file(host_, file_, FileSteps::kLikeModule);
    if (int e = file.status()) return e;
    PackBuffer buffer;
    const char room[kLengthSize] = {};
    buffer.write(room, sizeof room);
    msgpack::packer<PackBuffer> packer(buffer);
    names_.NextSave();
    Pack(value_, packer, buffer);
    StoreBe32(reinterpret_cast<uint8_t*>(buffer.data()),
              static_cast<uint32_t>(buffer.size() - kLengthSize));
    return file.Replace(buffer.data(), static_cast<uint32_t>(buffer.size()));
  }

 private:
  void Pack(const HostValue& value, msgpack::packer<PackBuffer>& packer, PackBuffer& buffer) {
    ValueType type = kTypeVoid;
    values_->GetValueType(&value, &type);
    switch (type) {
      case kTypeInteger:
        packer.pack_int32(static_cast<int32_t>(value.payload));
        return;
      case kTypeFloat: {
        double number = 0;
        values_->ValueToFloat(&value, &number);
        packer.pack_double(number);
        return;
      }
      case kTypeString: {
        const char* text = nullptr;
        values_->GetStringPointer(&value, &text);
        const auto length = static_cast<uint32_t>(std::strlen(text));
        packer.pack_str(length);
        CopyConvertedText(buffer.Take(length), text, length, kWindowsToMac);
        values_->ReleaseStringPointer(&value);
        return;
      }
      case kTypeSymbol: {
        const std::string_view name = names_.Name(values_, value.payload);
        packer.pack_ext(name.size(), kSymbolExt);
        packer.pack_ext_body(name.data(), static_cast<uint32_t>(name.size()));
        return;
      }
      case kTypeList:
      case kTypePropList: {
        const int32_t n = lists_->CountEntries(&value);
        if (type == kTypeList) {
          packer.pack_array(static_cast<uint32_t>(n));
        } else {
          packer.pack_map(static_cast<uint32_t>(n));
        }
        for (int32_t i = 1; i <= n; ++i) {
          HostValue item;
          if (type == kTypePropList) {
            lists_->GetPropertyName(&value, i, &item);
            Pack(item, packer, buffer);
            values_->ReleaseValue(&item);
          }
          lists_->GetEntry(&value, i, &item);
          Pack(item, packer, buffer);
          values_->ReleaseValue(&item);
        }
        return;
      }
      default:
        packer.pack_nil();
    }
  }

  hostsim::Host& host_;
  // Held as a module holds the services it was given.
  HostValueInterface* values_;
  HostListInterface* lists_;
  const HostValue& value_;
  std::string file_;
  SymbolNames names_;
};

// Makes host values as msgpack's parser meets them: each list is made when
// it starts and each entry goes into it as soon as it is whole.
class HostValueBuilder : public msgpack::null_visitor {
 public:
  explicit HostValueBuilder(hostsim::Host& host) : values_(host.values()), lists_(host.lists()) {}
  ~HostValueBuilder() {
    for (Frame& f : frames_) {
      if (f.haveKey) values_->ReleaseValue(&f.key);
      values_->ReleaseValue(&f.list);
    }
  }
  HostValue TakeResult() {
    HostValue v = result_;
    result_ = kVoidValue;
    return v;
  }

  bool visit_nil() { return Deliver(kVoidValue); }
  bool visit_positive_integer(uint64_t v) { return MakeInteger(static_cast<int32_t>(v)); }
  bool visit_negative_integer(int64_t v) { return MakeInteger(static_cast<int32_t>(v)); }
  bool visit_float32(float v) { return visit_float64(v); }
  bool visit_float64(double v) {
    HostValue value = kVoidValue;
    values_->MakeFloatValue(v, &value);
    return Deliver(value);
  }
  // The text is made where it lies in the read buffer, its end marked by a
  // zero byte for the moment of the call (the buffer has a byte to spare).
  bool visit_str(const char* v, uint32_t size) {
    char* end = const_cast<char*>(v) + size;
    ConvertText(const_cast<char*>(v), size, kMacToWindows);
    const char kept = *end;
    *end = '\0';
    HostValue value = kVoidValue;
    values_->MakeStringValue(v, &value);
    *end = kept;
    return Deliver(value);
  }
  // Each name is interned through the host, which keeps the table of
  // symbols already: a cache of its own on top would only repeat it.
  bool visit_ext(const char* v, uint32_t size) {
    if (size == 0 || v[0] != kSymbolExt) return false;
    char* end = const_cast<char*>(v) + size;
    ConvertShortText(const_cast<char*>(v) + 1, size - 1, kMacToWindows);
    const char kept = *end;
    *end = '\0';
    HostSymbol symbol = 0;
    values_->InternSymbol(v + 1, &symbol);
    *end = kept;
    HostValue value = kVoidValue;
    values_->MakeSymbolValue(symbol, &value);
    return Deliver(value);
  }
  bool start_array(uint32_t) {
    frames_.push_back({});
    lists_->NewList(&frames_.back().list);
    return true;
  }
  bool end_array() { return End(); }
  bool start_map(uint32_t) {
    frames_.push_back({});
    frames_.back().map = true;
    lists_->NewPropertyList(&frames_.back().list);
    return true;
  }
  bool end_map() { return End(); }

 private:
  struct Frame {
    HostValue list = kVoidValue;
    HostValue key = kVoidValue;
    bool map = false;
    bool haveKey = false;
  };

  bool MakeInteger(int32_t number) {
    HostValue value = kVoidValue;
    values_->MakeIntegerValue(number, &value);
    return Deliver(value);
  }
  bool End() {
    const HostValue list = frames_.back().list;
    frames_.pop_back();
    return Deliver(list);
  }
  bool Deliver(HostValue value) {
    if (frames_.empty()) {
      result_ = value;
      return true;
    }
    Frame& f = frames_.back();
    if (!f.map) {
      lists_->AppendToList(&f.list, &value);
    } else if (!f.haveKey) {
      f.key = value;
      f.haveKey = true;
      return true;
    } else {
      lists_->AddProperty(&f.list, &f.key, &value);
      values_->ReleaseValue(&f.key);
      f.haveKey = false;
    }
    values_->ReleaseValue(&value);
    return true;
  }

  HostValueInterface* values_;
  HostListInterface* lists_;
  std::vector<Frame> frames_;
  HostValue result_ = kVoidValue;
};

class TunedLoad : public Variant {
 public:
  explicit TunedLoad(const ShapeContext& shape)
      : host_(shape.session.host()),
        values_(host_.values()),
        file_(shape.directory + "/msgpack_tuned_load") {
    TunedSave save({shape.session, shape.value, shape.moduleBytes, shape.directory});
    save.Run();
    std::rename((shape.directory + "/msgpack_tuned_save").c_str(), file_.c_str());
  }

  int Run() override {
    HostFile file(host_, file_, FileSteps::kLikeModule);
    if (int e = file.OpenForReading()) return e;
    uint8_t length[kLengthSize];
    if (int e = file.Read(length, sizeof length)) return e;
    const uint32_t size = LoadBe32(length);
    const std::unique_ptr<char[]> bytes(new char[size + 1]);
    if (int e = file.Read(bytes.get(), size)) return e;
    if (int e = file.Close()) return e;
    HostValueBuilder builder(host_);
    if (!msgpack::parse(bytes.get(), size, builder)) return 1;
    HostValue loaded = builder.TakeResult();
    values_->ReleaseValue(&loaded);
    return 0;
  }

 private:
  hostsim::Host& host_;
  HostValueInterface* values_;
  std::string file_;
};

}  // namespace

std::unique_ptr<Variant> MakeMsgpackTuned(Op op, const ShapeContext& shape) {
  if (op == Op::kSave) return std::make_unique<TunedSave>(shape);
  return std::make_unique<TunedLoad>(shape);
}

}  // namespace bench
