/*
 * Walks the bytes of a saved file in the order of the module's load and records each part as a
 * field with offset, size, depth and meaning, until the end or the first damage. The header comes
 * first, then the symbol table, then the value, which refers to symbols by index and so needs the
 * table's names. Lists call back into the value reader for their entries. A second entry point
 * prints the recorded fields as a table of offsets, hex bytes and meanings, with the damage as its
 * last line.
 */
#include "cli/file_explainer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hostsim/value_text.h"
#include "persist/byte_order.h"
#include "persist/saved_value_format.h"
#include "persist/text_conversion.h"
#include "scripting/error_code.h"

namespace cli {
namespace {

// The module's result codes that a damaged file can give.
constexpr int32_t kReadError = error::kRead.value();
constexpr int32_t kWrongVersion = error::kFileVersion.value();
constexpr int32_t kWrongHeaderSize = error::kHeaderSize.value();
constexpr int32_t kPositionError = error::kPositionStream.value();

// The name buffer of the load: a name and its zero byte.
constexpr uint32_t kNameBuffer = 256;

// A code without a case is "opaque". That word can reach only the summary, since the value's own
// field gives the code's number instead.
const char* kindName(uint32_t code) {
  switch (code) {
    case format::kVoid:
      return "VOID";
    case format::kInteger:
      return "integer";
    case format::kSymbol:
      return "symbol";
    case format::kString:
      return "string";
    case format::kHandle5:
      return "media5";
    case format::kFloat:
      return "float";
    case format::kList:
      return "list";
    case format::kPoint:
      return "point";
    case format::kRect:
      return "rect";
    case format::kPropList:
      return "property list";
    case format::kPair11:
      return "pair11";
    case format::kShort12:
      return "short12";
    case format::kShort16:
      return "short16";
    case format::kShort17:
      return "short17";
    case format::kQuad18:
      return "quad18";
    case format::kDouble19:
      return "double19";
    case format::kHandle20:
      return "media20";
    default:
      return "opaque";
  }
}

// Each byte gives two lowercase digits with nothing between them: the bytes 10 and 255 come out as
// x"0aff".
std::string hexBytes(const uint8_t* bytes, size_t size) {
  std::string out = "x\"";
  char digits[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    out += digits;
  }
  return out + "\"";
}

// The bytes are copied before they are reversed, which leaves the file's data as it was and lets a
// payload start at an unaligned offset. Reversing suits a little-endian host: 3F F0 and six zero
// bytes read as 1.0.
double doubleOf(const uint8_t* bigEndian) {
  uint8_t b[8];
  std::memcpy(b, bigEndian, sizeof b);
  ReverseBytes(b, sizeof b);
  double number;
  std::memcpy(&number, b, sizeof number);
  return number;
}

std::string plural(uint32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// One pass over one file. It points into the caller's bytes without owning them, so they must
// outlive it, and run() moves the result out, so it is good for a single run. While the value is
// read, position_ never passes tablePosition_; the unsigned subtractions below rely on that.
class Explainer {
 public:
  explicit Explainer(std::string_view bytes)
      : data_(reinterpret_cast<const uint8_t*>(bytes.data())),
        size_(static_cast<uint32_t>(std::min<size_t>(bytes.size(), UINT32_MAX))) {}

  FileExplanation run() {
    if (steps()) {
      out_.summary = summary_ + ", " + plural(count_, "symbol", "symbols") + ", " +
                     plural(size_, "byte", "bytes");
    }
    // The table is recorded before the value but lies behind it in the file, so the fields are put
    // back into file order. After damage this still sorts the fields found up to there, while the
    // summary stays unset.
    std::stable_sort(
        out_.fields.begin(), out_.fields.end(),
        [](const ExplainedField& a, const ExplainedField& b) { return a.offset < b.offset; });
    return std::move(out_);
  }

 private:
  // Returns false so that a reader can record the damage and leave in one statement. Each caller
  // passes the false on at once, so the first damage is the one reported.
  bool fail(uint32_t offset, int32_t code, std::string what) {
    out_.damage = FileDamage{offset, code, std::move(what)};
    return false;
  }
  void field(uint32_t offset, uint32_t size, int depth, std::string meaning) {
    out_.fields.push_back({offset, size, depth, std::move(meaning)});
  }
  // A read of the load's stream: all the bytes or a failure.
  bool inFile(uint32_t offset, uint32_t count) const { return uint64_t{offset} + count <= size_; }

  bool steps();
  bool table();
  bool value(int depth, const char* role);
  bool list(uint32_t start, bool properties, int depth, const char* role);
  // A read of the value reader, which never reaches the table's position.
  bool bytes(uint32_t count, const char* what);
  bool symbolIndex(uint32_t start, int depth, const char* role, const std::string& kind);
  bool storedLength(uint32_t* length, const char* what);

  const uint8_t* data_;
  uint32_t size_;
  uint32_t tablePosition_ = 0;
  uint32_t count_ = 0;
  std::vector<std::string> names_;  // Windows-1252, up to the zero byte
  uint32_t position_ = 0;           // the value reader's
  std::string summary_;
  FileExplanation out_;
};

// The header is checked piece by piece, so that a short file still shows what it holds: one of 6
// bytes lists its version and header size, then reports damage at byte 6.
bool Explainer::steps() {
  if (!inFile(0, 4)) return fail(size_, kReadError, "the file ends inside the header");
  const uint16_t version = load_be16(data_ + format::kVersionOffset);
  if (version != format::kVersion) {
    return fail(0, kWrongVersion, "version " + std::to_string(version) + ", not 1");
  }
  field(0, 2, 0, "version 1");
  const uint16_t headerSize = load_be16(data_ + format::kHeaderSizeOffset);
  if (headerSize != format::kHeaderSizeField) {
    return fail(2, kWrongHeaderSize, "header size " + std::to_string(headerSize) + ", not 4");
  }
  field(2, 2, 0, "header size 4");
  if (!inFile(4, 4)) return fail(size_, kReadError, "the file ends inside the header");
  tablePosition_ = load_be32(data_ + format::kTablePositionOffset);
  field(4, 4, 0, "symbol table at offset " + std::to_string(tablePosition_));
  if (!inFile(8, 4)) return fail(size_, kReadError, "the file ends inside the header");
  count_ = load_be32(data_ + format::kSymbolCountOffset);
  field(8, 4, 0, "symbol count " + std::to_string(count_));
  // The value reader starts at kValueOffset and subtracts its position from the table's without a
  // sign, so the table must not lie before that start.
  if (tablePosition_ < format::kSmallestTablePosition) {
    return fail(4, kReadError,
                "a symbol table position before offset 16 leaves no room for a value");
  }
  if (count_ > format::kMaxSymbols) {
    return fail(8, kReadError, "more than 65,536 symbols");
  }
  // The load makes sure first that the file reaches the end of the value
  // and of the smallest table of that many entries.
  const uint64_t smallestEnd =
      uint64_t{tablePosition_} + uint64_t{count_} * format::kSmallestNameEntry;
  // The damage is laid to the header field that promises too much: the table position at byte 4
  // when there are no symbols, otherwise the symbol count at byte 8.
  const uint32_t claim = count_ == 0 ? 4 : 8;
  const std::string tooShort =
      count_ == 0
          ? "the file ends before the symbol table's position " + std::to_string(tablePosition_)
          : "the file is too short for " + plural(count_, "symbol", "symbols") + " from offset " +
                std::to_string(tablePosition_);
  // The sum is kept in 64 bits, so a huge position or count shows up here instead of wrapping to a
  // small one that would pass.
  if (smallestEnd > UINT32_MAX) return fail(claim, kReadError, tooShort);
  // The byte before the end decides which code is given. With no symbols and a table position of
  // 20, a file of 18 bytes gives the position error, one of 19 bytes the read error, and one of 20
  // bytes goes on.
  if (smallestEnd - 1 > size_) return fail(claim, kPositionError, tooShort);
  if (smallestEnd - 1 == size_) return fail(claim, kReadError, tooShort);
  if (count_ > 0 && !table()) return false;
  position_ = format::kValueOffset;
  if (!value(1, "")) return false;
  // Running past the table was already refused on the way, so a mismatch here means that the value
  // stopped short and left bytes that belong to nothing.
  if (position_ != tablePosition_) {
    return fail(position_, kReadError,
                "the value ends here, not at the symbol table's position " +
                    std::to_string(tablePosition_));
  }
  return true;
}

// On success names_ holds exactly count_ names, which is why symbolIndex() need only compare an
// index with count_. An entry is a 16-bit length and that many bytes: a length of 4 moves on by 6.
bool Explainer::table() {
  uint32_t at = tablePosition_;
  for (uint32_t i = 0; i < count_; ++i) {
    const std::string entry = "symbol " + std::to_string(i);
    if (!inFile(at, 2)) return fail(at, kReadError, "the file ends inside " + entry);
    const uint16_t length = load_be16(data_ + at);
    // The length counts the zero byte, so even an empty name has length 1. The upper limit also
    // keeps the copy below inside its buffer.
    if (length == 0 || length > kNameBuffer) {
      return fail(at, kReadError,
                  entry + ": a name length of " + std::to_string(length) + ", not 1 to 256");
    }
    if (!inFile(at + 2, length)) return fail(at, kReadError, "the file ends inside " + entry);
    char name[kNameBuffer];
    std::memcpy(name, data_ + at + 2, length);
    // The name is used as a C string from here on, so a zero byte must be present first. Whatever
    // follows the first one is covered by the field but is not part of the name.
    if (std::memchr(name, 0, length) == nullptr) {
      return fail(at + 2, kReadError, entry + ": the name has no zero byte");
    }
    ConvertText(name, length, kMacToWindows);
    names_.emplace_back(name);
    field(at, 2u + length, 0,
          entry + ": length " + std::to_string(length) + ", " + hostsim::symbolText(name));
    at += 2u + length;
  }
  return true;
}

// Moves the reader on, or fails and leaves it where the read began. The count is compared with
// what remains, because adding a large count to the position could wrap around.
bool Explainer::bytes(uint32_t count, const char* what) {
  // The value's bytes are all in the file: the load made sure of that.
  if (count > tablePosition_ - position_) {
    return fail(position_, kReadError,
                std::string(what) + " runs past the symbol table's position " +
                    std::to_string(tablePosition_));
  }
  position_ += count;
  return true;
}

bool Explainer::symbolIndex(uint32_t start, int depth, const char* role, const std::string& kind) {
  if (!bytes(format::kSymbolIndexSize, "a symbol index")) return false;
  // The position already stands behind the index, so the two bytes are read backwards from it.
  const uint16_t index = load_be16(data_ + position_ - 2);
  if (index >= count_) {
    return fail(position_ - 2, kReadError,
                "symbol index " + std::to_string(index) + ", beyond the " +
                    plural(count_, "symbol", "symbols") + " of the table");
  }
  // The field begins at start, so it takes in the type code in front of the index as well.
  field(
      start, position_ - start, depth,
      role + kind + hostsim::symbolText(names_[index]) + " (index " + std::to_string(index) + ")");
  return true;
}

// Reads the length only; the caller still has to step over the bytes with bytes(). A length that
// is too large is reported at the length itself, since that is the number that is wrong: 12 with
// 10 bytes left before the table fails there.
bool Explainer::storedLength(uint32_t* length, const char* what) {
  if (!bytes(format::kLengthSize, "a length")) return false;
  *length = load_be32(data_ + position_ - 4);
  if (*length > tablePosition_ - position_) {
    return fail(position_ - 4, kReadError,
                std::string(what) + " of " + std::to_string(*length) +
                    " bytes runs past the symbol table's position " +
                    std::to_string(tablePosition_));
  }
  return true;
}

// Reads one value, from its type code on, and records it as one field; a list records its head and
// then its entries one level deeper. Depth 1 is the file's own value, and role is a prefix for the
// meaning, such as "property: ".
bool Explainer::value(int depth, const char* role) {
  const uint32_t start = position_;
  if (!bytes(format::kTypeCodeSize, "a type code")) return false;
  const uint32_t code = load_be32(data_ + start);
  const std::string kind = kindName(code);
  if (depth == 1) summary_ = kind;
  if (code == format::kList || code == format::kPropList) {
    return list(start, code == format::kPropList, depth, role);
  }
  // This is only an address so far. Each case calls bytes() before it reads from here, as the
  // payload may run into the table.
  const uint8_t* payload = data_ + position_;
  // The field's size is taken from the reader's position, so this must be called after the payload
  // has been stepped over.
  auto done = [&](std::string text) {
    field(start, position_ - start, depth, role + text);
    return true;
  };
  switch (code) {
    case format::kVoid:
      return done("VOID");
    case format::kInteger:
      if (!bytes(4, "an integer")) return false;
      // The cast brings back the sign: FF FF FF FF is shown as -1. The numbers of a pair11 get no
      // such cast and stay unsigned.
      return done("integer " + std::to_string(static_cast<int32_t>(load_be32(payload))));
    case format::kSymbol:
      return symbolIndex(start, depth, role, "symbol ");
    case format::kString: {
      uint32_t length = 0;
      if (!storedLength(&length, "a string")) return false;
      if (length == 0)
        return fail(start + 4, kReadError, "a string of length 0, without its zero byte");
      if (!bytes(length, "the string")) return false;
      std::string text(reinterpret_cast<const char*>(data_ + position_ - length), length);
      // The cut at the first zero byte below needs one to exist. The size shown is the stored
      // length, zero byte included, so "abc" is given as 4 bytes.
      if (text.find('\0') == std::string::npos) {
        return fail(position_ - length, kReadError, "a string without its zero byte");
      }
      ConvertText(text.data(), length, kMacToWindows);
      text.resize(text.find('\0'));
      return done("string " + hostsim::quoteText(text) + " (" + plural(length, "byte", "bytes") +
                  ")");
    }
    case format::kHandle5:
    case format::kHandle20: {
      uint32_t length = 0;
      if (!storedLength(&length, "a handle's bytes")) return false;
      if (!bytes(length, "the handle's bytes")) return false;
      return done(kind + "(" + hexBytes(data_ + position_ - length, length) + ")");
    }
    case format::kFloat:
    case format::kDouble19: {
      if (!bytes(8, "a float")) return false;
      const std::string number = hostsim::formatFloat(doubleOf(payload));
      return done(code == format::kFloat ? "float " + number : "double19(" + number + ")");
    }
    case format::kPoint:
    case format::kRect: {
      // Two or four signed numbers of 4 bytes each, so a rect's payload is 16 bytes.
      const uint32_t n = code == format::kPoint ? 2 : 4;
      if (!bytes(4 * n, code == format::kPoint ? "a point" : "a rect")) return false;
      std::string text = kind + "(";
      for (uint32_t i = 0; i < n; ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(static_cast<int32_t>(load_be32(payload + 4 * i)));
      }
      return done(text + ")");
    }
    case format::kPair11:
      if (!bytes(8, "a pair11")) return false;
      return done("pair11(" + std::to_string(load_be32(payload)) + ", " +
                  std::to_string(load_be32(payload + 4)) + ")");
    case format::kShort12:
    case format::kShort16:
    case format::kShort17:
      if (!bytes(2, "a 16-bit number")) return false;
      return done(kind + "(" + std::to_string(static_cast<int16_t>(load_be16(payload))) + ")");
    case format::kQuad18:
      if (!bytes(4, "a quad18")) return false;
      return done("quad18(" + hexBytes(payload, 4) + ")");
    default:
      // A code without a case of its own is followed by a symbol index, so an index outside the
      // table is damage here too.
      return symbolIndex(start, depth, role,
                         "type " + std::to_string(code) + ", not storable, loads as ");
  }
}

bool Explainer::list(uint32_t start, bool properties, int depth, const char* role) {
  // Checked before the count is read, and it also bounds the recursion between value() and list().
  // Only lists are counted: a plain value inside the deepest list allowed is still accepted.
  if (static_cast<uint32_t>(depth) > format::kMaxNesting) {
    return fail(start, kReadError, "a list nested deeper than 1,000 levels");
  }
  if (!bytes(format::kCountSize, "an entry count")) return false;
  const uint16_t n = load_be16(data_ + position_ - 2);
  if (depth == 1) summary_ += " of " + plural(n, "entry", "entries");
  // This field covers just the type code and the count. The entries get fields of their own, so no
  // byte is listed twice.
  field(start, position_ - start, depth,
        std::string(role) + (properties ? "property list, " + plural(n, "pair", "pairs")
                                        : "list, " + plural(n, "entry", "entries")));
  for (uint32_t i = 0; i < n; ++i) {
    // A property list holds two values for each pair, the property first, so a count of 3 reads
    // six values.
    if (properties && !value(depth + 1, "property: ")) return false;
    if (!value(depth + 1, "")) return false;
  }
  return true;
}

}  // namespace

FileExplanation explainFile(std::string_view bytes) { return Explainer(bytes).run(); }

// The bytes must be the ones that were explained: the fields' offsets index them without a further
// check.
std::string formatExplanation(std::string_view bytes, const FileExplanation& explanation) {
  constexpr uint32_t kBytesPerLine = 16;
  std::string out = "  offset  bytes                                            meaning\n";
  auto hexRun = [&](uint32_t offset, uint32_t size) {
    std::string hex;
    char digits[4];
    for (uint32_t i = 0; i < size; ++i) {
      std::snprintf(digits, sizeof digits, "%s%02X", i == 0 ? "" : " ",
                    static_cast<uint8_t>(bytes[offset + i]));
      hex += digits;
    }
    // Sixteen bytes take 16 * 3 - 1 = 47 characters; a shorter run is padded to that width to keep
    // the meanings in one column.
    hex.resize(3 * kBytesPerLine - 1, ' ');
    return hex;
  };
  for (const ExplainedField& f : explanation.fields) {
    // A field of 40 bytes takes three lines, of 16, 16 and 8 bytes. The test for done == 0 gives a
    // field of size 0 its line as well.
    for (uint32_t done = 0; done == 0 || done < f.size; done += kBytesPerLine) {
      const uint32_t size = std::min(kBytesPerLine, f.size - done);
      char offset[16];
      std::snprintf(offset, sizeof offset, "%8u  ", f.offset + done);
      out += offset + hexRun(f.offset + done, size);
      // Only a field's first line carries the meaning, indented by two blanks for each level below
      // depth 1; depths 0 and 1 both start at the margin.
      if (done == 0)
        out +=
            "  " + std::string(2 * static_cast<size_t>(std::max(0, f.depth - 1)), ' ') + f.meaning;
      while (out.back() == ' ') out.pop_back();
      out += '\n';
    }
  }
  if (explanation.damage) {
    out += "damaged at byte " + std::to_string(explanation.damage->offset) + ": " +
           explanation.damage->what + "\n";
  }
  return out;
}

}  // namespace cli
