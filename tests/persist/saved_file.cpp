/*
 * Assembles saved-value files from plain numbers and names, so tests can compare or load bytes
 * made independently of the save operation. Multi-byte numbers go through Be16 and Be32, and
 * SavedFile joins header, record and name entries.
 */
#include "tests/persist/saved_file.h"

namespace persist_test {

// Shifts fix the order whatever the machine's own: 0x1234 gives 12 34.
Bytes Be16(uint16_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }

Bytes Be32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes NameEntry(std::string_view name) {
  // The length counts the zero byte: "a" gives 0002 6100.
  Bytes out = Be16(static_cast<uint16_t>(name.size() + 1));
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
  return out;
}

Bytes Header(uint32_t tablePosition, uint32_t symbolCount, uint16_t version, uint16_t headerSize) {
  return Concat({Be16(version), Be16(headerSize), Be32(tablePosition), Be32(symbolCount)});
}

Bytes SavedFile(const Bytes& record, const std::vector<std::string>& names) {
  // The table follows the 12 header bytes and the record: an 8-byte record puts it at 20.
  Bytes out = Concat(
      {Header(static_cast<uint32_t>(12 + record.size()), static_cast<uint32_t>(names.size())),
       record});
  for (const std::string& n : names) {
    const Bytes e = NameEntry(n);
    out.insert(out.end(), e.begin(), e.end());
  }
  return out;
}

Bytes Flipped(Bytes bytes, size_t offset, uint8_t mask) {
  bytes.at(offset) ^= mask;
  return bytes;
}

Bytes With32(Bytes bytes, size_t offset, uint32_t v) {
  const Bytes b = Be32(v);
  // at() throws if the four bytes would pass the end; the copy never grows.
  for (size_t i = 0; i < 4; ++i) bytes.at(offset + i) = b[i];
  return bytes;
}

Bytes With16(Bytes bytes, size_t offset, uint16_t v) {
  const Bytes b = Be16(v);
  for (size_t i = 0; i < 2; ++i) bytes.at(offset + i) = b[i];
  return bytes;
}

}  // namespace persist_test
