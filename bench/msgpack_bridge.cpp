/*
 * Turns host values into MessagePack and back, each direction by one recursive function that goes
 * as deep as the lists are nested. Integers, floats, strings, lists and property lists map to the
 * format's own types, and a symbol travels as an extension whose body is its name. What has no
 * counterpart becomes nil on the way out and void on the way back.
 */
#include "bench/msgpack_bridge.h"

#include <cstring>
#include <string>

namespace bench {

namespace {
// Keeps symbols apart from strings, which would otherwise pack alike.
constexpr int8_t kSymbolExt = 1;
}

void PackHostValue(hostsim::Host& host, const HostValue& value,
                   msgpack::packer<msgpack::sbuffer>& packer) {
  ValueType type = kTypeVoid;
  host.values()->GetValueType(&value, &type);
  switch (type) {
    case kTypeInteger:
      // The packer picks the shortest form: 5 takes one byte, 300 takes three (cd 01 2c).
      packer.pack_int32(static_cast<int32_t>(value.payload));
      return;
    case kTypeFloat: {
      double number = 0;
      host.values()->ValueToFloat(&value, &number);
      packer.pack_double(number);
      return;
    }
    case kTypeString: {
      const char* text = nullptr;
      host.values()->GetStringPointer(&value, &text);
      // The length leaves out the zero byte, and the text is packed before ReleaseStringPointer
      // gives the pointer back.
      const size_t length = std::strlen(text);
      packer.pack_str(static_cast<uint32_t>(length));
      packer.pack_str_body(text, static_cast<uint32_t>(length));
      host.values()->ReleaseStringPointer(&value);
      return;
    }
    case kTypeSymbol: {
      char name[64];
      host.values()->SymbolToText(value.payload, name, sizeof(name));
      const size_t length = std::strlen(name);
      // The header carries length and type, then the body follows: a symbol named "name" packs as
      // d6 01 and its four letters.
      packer.pack_ext(length, kSymbolExt);
      packer.pack_ext_body(name, static_cast<uint32_t>(length));
      return;
    }
    case kTypeList:
    case kTypePropList: {
      const int32_t n = host.lists()->CountEntries(&value);
      if (type == kTypeList) {
        packer.pack_array(static_cast<uint32_t>(n));
      } else {
        // Counts pairs, not objects: for n = 3 the loop must pack six, each property before its
        // entry.
        packer.pack_map(static_cast<uint32_t>(n));
      }
      // The host's lists count from 1.
      for (int32_t i = 1; i <= n; ++i) {
        HostValue item;
        if (type == kTypePropList) {
          host.lists()->GetPropertyName(&value, i, &item);
          PackHostValue(host, item, packer);
          host.values()->ReleaseValue(&item);
        }
        host.lists()->GetEntry(&value, i, &item);
        PackHostValue(host, item, packer);
        host.values()->ReleaseValue(&item);
      }
      return;
    }
    default:
      // Something must be packed here, as a list's header has already promised the number of its
      // entries.
      packer.pack_nil();
  }
}

// The caller owns the value returned and must release it, as the list cases below do with their
// entries.
HostValue BuildHostValue(hostsim::Host& host, const msgpack::object& object) {
  HostValue value = kVoidValue;
  switch (object.type) {
    case msgpack::type::POSITIVE_INTEGER:
    case msgpack::type::NEGATIVE_INTEGER:
      host.values()->MakeIntegerValue(static_cast<int32_t>(object.via.i64), &value);
      break;
    case msgpack::type::FLOAT64:
    case msgpack::type::FLOAT32:
      // The library widens a 32-bit float when it unpacks, so f64 holds the number for both types.
      host.values()->MakeFloatValue(object.via.f64, &value);
      break;
    case msgpack::type::STR: {
      // Unpacked text has no zero byte at its end, so it is copied into a string that gives one.
      std::string text(object.via.str.ptr, object.via.str.size);
      host.values()->MakeStringValue(text.c_str(), &value);
      break;
    }
    case msgpack::type::EXT: {
      // data() begins after the extension's type byte and size leaves it out, so this is the name
      // alone.
      std::string name(object.via.ext.data(), object.via.ext.size);
      HostSymbol symbol = 0;
      host.values()->InternSymbol(name.c_str(), &symbol);
      host.values()->MakeSymbolValue(symbol, &value);
      break;
    }
    case msgpack::type::ARRAY:
      host.lists()->NewList(&value);
      for (uint32_t i = 0; i < object.via.array.size; ++i) {
        HostValue entry = BuildHostValue(host, object.via.array.ptr[i]);
        host.lists()->AppendToList(&value, &entry);
        host.values()->ReleaseValue(&entry);
      }
      break;
    case msgpack::type::MAP:
      host.lists()->NewPropertyList(&value);
      for (uint32_t i = 0; i < object.via.map.size; ++i) {
        HostValue property = BuildHostValue(host, object.via.map.ptr[i].key);
        HostValue entry = BuildHostValue(host, object.via.map.ptr[i].val);
        host.lists()->AddProperty(&value, &property, &entry);
        host.values()->ReleaseValue(&property);
        host.values()->ReleaseValue(&entry);
      }
      break;
    default:
      // Nil and the types not listed above stay kVoidValue.
      break;
  }
  return value;
}

}  // namespace bench
