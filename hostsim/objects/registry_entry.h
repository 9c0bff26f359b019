// One entry that was put into the host's registry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/guid.h"

namespace hostsim {

struct RegistryEntry {
  Guid classId;      // of the registry entry the dictionary stands for
  Guid interfaceId;  // (both null for the xtra dictionary itself)
  int32_t entryType;
  std::string key;
  // The bytes that were put: 4 for type 3, the text and its zero for type
  // 9, `size` bytes for any other type.
  std::vector<uint8_t> data;
  int32_t size;
};

}  // namespace hostsim
