// One walk over a saved-value file's bytes, without the host: every field
// of the file is reported as it is met, in file order, and then the
// damage, if any, with the code that the module's load answers for the
// file. Tools that show or check a file build on it; a test holds its
// codes to the load's over every cut and many mutations of valid files.
//
// The walk reads through a ByteSource a window at a time, so a large file
// takes little memory: it holds only the symbol names (at most 65,536 of
// 256 bytes) and one entry per enclosing list. Text is reported by offset
// and size, for the caller to read itself.
//
// The order of the report: the header's four fields; the value's records,
// depth first, each list's record before its entries; bytes between the
// value's end and the table's position; the symbol table's entries; bytes
// after the table. A record or entry that the walk cannot finish (the
// file or the value's bytes end inside it, or a field is refused) is
// reported with the bytes it has (not at all when it would begin right at
// the end) and `broken` set, and the bytes after it
// up to the end of its part of the file as one kUnread field; so every
// byte of the file is in exactly one field (kAfterZero lies inside its
// record's text). The damage comes last.
#pragma once

#include <cstdint>
#include <string_view>

#include "context/error_code.h"
#include "persist/saved_value_format.h"

// Where the walk reads the file.
class ByteSource {
 public:
  virtual uint64_t Size() = 0;
  // Reads count bytes at offset, which lie within Size(); false when the
  // bytes cannot be read.
  virtual bool Read(uint64_t offset, void* out, uint32_t count) = 0;

 protected:
  ~ByteSource() = default;
};

// A file already in memory.
class MemoryBytes final : public ByteSource {
 public:
  MemoryBytes(const void* bytes, uint64_t size)
      : bytes_(static_cast<const uint8_t*>(bytes)), size_(size) {}
  uint64_t Size() override { return size_; }
  bool Read(uint64_t offset, void* out, uint32_t count) override;

 private:
  const uint8_t* bytes_;
  uint64_t size_;
};

enum class FieldKind : uint8_t {
  kVersion,        // number: the version
  kHeaderSize,     // number: the header size field
  kTablePosition,  // number: the symbol table's position
  kSymbolCount,    // number: the symbol count
  kRecord,         // a value record: type code and payload; a list's count, its entries follow
  kAfterZero,      // bytes of a text or name after its first zero byte, which the load ignores
  kGap,            // bytes between the value's end and the table's position
  kSymbolEntry,    // a symbol table entry: number the name's length, name the name
  kTrailing,       // bytes after the symbol table, never read
  kUnread,         // bytes after a record or entry the walk could not finish
};

enum class Role : uint8_t {
  kNone,      // not a record
  kTop,       // the file's value
  kEntry,     // an entry of a list, or the value of a property list's pair
  kProperty,  // the property of a property list's pair
};

struct WalkField {
  FieldKind kind;
  uint64_t offset;
  uint64_t size;       // the bytes the field has in the file
  uint32_t depth = 0;  // records: 1 for the file's value, one more per enclosing list
  // A record or entry the walk could not finish; a header field that the
  // damage lies in.
  bool broken = false;

  // kRecord.
  Role role = Role::kNone;
  uint32_t code = 0;                                 // the type code
  format::Payload payload = format::Payload::kNone;  // format::KindOf(code).payload
  // The header fields' number; a list's count; a text's or handle's
  // length L; a symbol index (also of a record that cannot be stored); a
  // symbol entry's name length.
  uint32_t number = 0;
  int32_t integer = 0;        // kInt32, kInt16
  uint32_t words[4] = {};     // kWords: the first format::KindOf(code).words of them
  uint8_t hostBytes[4] = {};  // kHostBytes4, in the file's order
  double real = 0;            // kDouble
  // The symbol's name (Windows-1252, up to its zero byte): symbol records
  // whose index names an entry read before the value, and symbol entries.
  bool named = false;
  std::string_view name = {};  // valid during the callback only
  // Text, handle bytes and a symbol entry's name: where they lie (the
  // part of them that the file has).
  uint64_t textOffset = 0;
  uint64_t textSize = 0;
};

// Why a file is damaged, with the numbers the words need.
enum class DamageReason : uint8_t {
  kHeaderCut,          // the file ends inside the header: a = its size
  kWrongVersion,       // a = the version
  kWrongHeaderSize,    // a = the header size field
  kTableBeforeValue,   // a table position before offset 16: a = the position
  kTablePastEnd,       // a = the table's position, b = the file's size
  kTooManySymbols,     // a = the symbol count
  kTableCut,           // the file ends inside symbol entry a (0 first); b = the count
  kNameLength,         // symbol entry a has a name length b of 0 or above 256
  kNameWithoutZero,    // symbol entry a's name has no zero byte
  kValueCut,           // the file ends inside a record: a = the bytes the field needs
  kPastTable,          // a field runs past the table's position a
  kLengthPastTable,    // a text or handle length a, b bytes left before the table
  kTextWithoutZero,    // a text of length a (also 0) without its zero byte
  kIndexOutsideTable,  // symbol index a, b symbols in the table
  kTooDeep,            // lists nested deeper than a
  kValueEndsEarly,     // the value ends at a, not at the table's position b
  kUnreadable,         // the byte source failed at offset a
};

struct WalkDamage {
  uint64_t offset;  // where the damage lies
  ErrorCode code;   // what the module's load answers
  DamageReason reason;
  uint64_t a = 0;
  uint64_t b = 0;
};

class WalkObserver {
 public:
  virtual void OnField(const WalkField& field) = 0;
  virtual void OnDamage(const WalkDamage& damage) = 0;

 protected:
  ~WalkObserver() = default;
};

// Walks the file and returns the code that the load answers from its
// bytes alone: 0, or the damage's code (5004, 6005, 7000, 7001). What a
// host may still refuse (memory, values, symbols) is not the walk's.
ErrorCode WalkFile(ByteSource& source, WalkObserver& observer);
