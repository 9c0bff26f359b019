// The floor: what any module must do on this host to save or load a value,
// and nothing more. A save binds the file, asks each value its type and
// its contents once (one getter; an integer's number is in its record),
// each distinct symbol its name once, each list its count and entries,
// copies every text once (the pass a conversion needs at the least), and
// replaces the file with the module's bytes in one write. A load reads
// those bytes in one read, makes each distinct symbol once and every value
// and list with the host's makers, copying every text once.
//
// Nothing here decodes or encodes: the work of turning values into bytes
// and back is exactly what the module spends above the floor.
#include <cstring>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/host_file.h"
#include "bench/variant.h"

namespace bench {
namespace {

// Which symbols one walk has met, by the symbol's number: cheaper than any
// lookup a module could make without knowing how the host numbers them.
class SeenSymbols {
 public:
  void NextWalk() { ++walk_; }
  bool FirstTime(HostSymbol symbol) {
    if (symbol >= stamps_.size()) stamps_.resize(symbol + 1024, 0);
    if (stamps_[symbol] == walk_) return false;
    stamps_[symbol] = walk_;
    return true;
  }

 private:
  std::vector<uint32_t> stamps_;
  uint32_t walk_ = 0;
};

class FloorSave : public Variant {
 public:
  explicit FloorSave(const ShapeContext& shape)
      : host_(shape.session.host()),
        values_(host_.values()),
        lists_(host_.lists()),
        value_(shape.value),
        bytes_(shape.moduleBytes),
        file_(shape.directory + "/floor_save") {}

  int Run() override {
    HostFile file(host_, file_, FileSteps::kLeast);
    if (int e = file.status()) return e;
    seen_.NextWalk();
    Walk(value_);
    return file.Replace(bytes_.data(), static_cast<uint32_t>(bytes_.size()));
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
          char name[256];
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
  const HostValue& value_;
  const std::vector<char>& bytes_;
  std::string file_;
  SeenSymbols seen_;
  std::vector<char> copy_;
};

// The value as the load must make it, in the order it is made: walked once
// before any timing, so that the floor's load decodes nothing. Kept small,
// so that the plan costs the caches no more than the module's own bytes.
struct Node {
  ValueType type = kTypeVoid;
  // An integer's number, a list's count, a symbol's index in the names, a
  // float's in the numbers, a text's offset in the texts (where its length
  // comes first).
  uint32_t word = 0;
};

class FloorLoad : public Variant {
  using Known = std::unordered_map<HostSymbol, uint32_t>;  // symbol to its index in names_

 public:
  explicit FloorLoad(const ShapeContext& shape)
      : host_(shape.session.host()),
        values_(host_.values()),
        lists_(host_.lists()),
        size_(static_cast<uint32_t>(shape.moduleBytes.size())),
        file_(shape.directory + "/floor_load"),
        buffer_(shape.moduleBytes.size()) {
    std::ofstream(file_, std::ios::binary)
        .write(shape.moduleBytes.data(), static_cast<std::streamsize>(shape.moduleBytes.size()));
    Known known;
    Plan(shape.value, known);
    symbols_.resize(names_.size());
  }

  int Run() override {
    {
      HostFile file(host_, file_, FileSteps::kLeast);
      if (int e = file.OpenForReading()) return e;
      if (int e = file.Read(buffer_.data(), size_)) return e;
      if (int e = file.Close()) return e;
    }
    for (size_t i = 0; i < names_.size(); ++i) {
      values_->InternSymbol(names_[i].c_str(), &symbols_[i]);
    }
    size_t next = 0;
    HostValue value = Make(next);
    values_->ReleaseValue(&value);
    return 0;
  }

 private:
  void Plan(const HostValue& value, Known& known) {
    Node node;
    values_->GetValueType(&value, &node.type);
    const size_t at = nodes_.size();
    nodes_.push_back(node);
    switch (node.type) {
      case kTypeInteger:
        nodes_[at].word = value.payload;
        break;
      case kTypeFloat:
        nodes_[at].word = static_cast<uint32_t>(numbers_.size());
        numbers_.push_back(0);
        values_->ValueToFloat(&value, &numbers_.back());
        break;
      case kTypeString: {
        const char* text = nullptr;
        values_->GetStringPointer(&value, &text);
        nodes_[at].word = static_cast<uint32_t>(texts_.size());
        const auto length = static_cast<uint32_t>(std::strlen(text));
        texts_.append(reinterpret_cast<const char*>(&length), sizeof length);
        texts_.append(text, length);
        values_->ReleaseStringPointer(&value);
        break;
      }
      case kTypeSymbol: {
        const auto [it, added] =
            known.try_emplace(value.payload, static_cast<uint32_t>(names_.size()));
        if (added) {
          char name[256];
          values_->SymbolToText(value.payload, name, sizeof name);
          names_.emplace_back(name);
        }
        nodes_[at].word = it->second;
        break;
      }
      case kTypeList:
      case kTypePropList: {
        const int32_t n = lists_->CountEntries(&value);
        nodes_[at].word = static_cast<uint32_t>(n);
        for (int32_t i = 1; i <= n; ++i) {
          HostValue item;
          if (node.type == kTypePropList) {
            lists_->GetPropertyName(&value, i, &item);
            Plan(item, known);
            values_->ReleaseValue(&item);
          }
          lists_->GetEntry(&value, i, &item);
          Plan(item, known);
          values_->ReleaseValue(&item);
        }
        break;
      }
      default:
        break;
    }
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
        uint32_t length = 0;
        std::memcpy(&length, texts_.data() + node.word, sizeof length);
        if (copy_.size() <= length) copy_.resize(length + 1);
        std::memcpy(copy_.data(), texts_.data() + node.word + sizeof length, length);
        copy_[length] = '\0';
        values_->MakeStringValue(copy_.data(), &value);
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
  uint32_t size_;
  std::string file_;
  std::vector<char> buffer_;
  std::vector<Node> nodes_;
  std::vector<double> numbers_;
  std::string texts_;
  std::vector<std::string> names_;
  std::vector<HostSymbol> symbols_;
  std::vector<char> copy_;
};

}  // namespace

std::unique_ptr<Variant> MakeFloor(Op op, const ShapeContext& shape) {
  if (op == Op::kSave) return std::make_unique<FloorSave>(shape);
  return std::make_unique<FloorLoad>(shape);
}

}  // namespace bench
