// Building saved-value files byte by byte, and spoiling them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/file_bytes.h"

namespace persist_test {

Bytes Be16(uint16_t v);
Bytes Be32(uint32_t v);
Bytes Concat(std::initializer_list<Bytes> parts);

// One symbol table entry: its length, then the name and its zero byte.
Bytes NameEntry(std::string_view name);

// A whole file: the header naming a table right after the record, the
// record, and one table entry per name.
Bytes SavedFile(const Bytes& record, const std::vector<std::string>& names = {});

// The header on its own, with any fields.
Bytes Header(uint32_t tablePosition, uint32_t symbolCount, uint16_t version = 1,
             uint16_t headerSize = 4);

// A copy with the byte at offset changed by xor.
Bytes Flipped(Bytes bytes, size_t offset, uint8_t mask = 0xFF);
// A copy with the 4 bytes at offset replaced by v, big-endian.
Bytes With32(Bytes bytes, size_t offset, uint32_t v);
Bytes With16(Bytes bytes, size_t offset, uint16_t v);

}  // namespace persist_test
