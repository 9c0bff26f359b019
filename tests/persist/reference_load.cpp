/*
 * Walks the bytes of a saved file and answers with a load's result code, plus the first extra
 * refusal met. Steps reads the header, jumps to the symbol table to measure its entries, returns
 * to the value, and finishes at the end of the table. Value calls itself for list elements;
 * payloads are skipped, and nothing is built from them. A noted refusal does not stop the walk, so
 * the code is the one reached without it.
 */
#include "tests/persist/reference_load.h"

#include <algorithm>
#include <cstring>

namespace persist_test {
namespace {

// The documented value type codes and their payloads, written out here on
// their own so that this loader does not share the module's table.
constexpr uint32_t kList = 7;
constexpr uint32_t kPropList = 10;

class Loader {
 public:
  explicit Loader(const Bytes& file) : file_(file) {}

  ReferenceAnswer Run() {
    const ErrorCode code = Steps();
    return {code, refusal_};
  }

 private:
  void Note(OwnRefusal r) {
    // Later refusals are dropped, so where two checks can fire on the same bytes, the one noted
    // first decides the answer.
    if (refusal_ == OwnRefusal::kNone) refusal_ = r;
  }
  // A read of the stream: all the bytes, or a failure.
  bool Read(uint32_t n, uint8_t* out = nullptr) {
    // Applies only inside the value, since table reads lie past this position by design. position_
    // is 64 bits wide, so adding n does not wrap at 32 bits.
    if (inValue_ && position_ + n > tablePosition_) Note(OwnRefusal::kValueNotAtTable);
    if (position_ + n > file_.size()) return false;
    if (out != nullptr) std::memcpy(out, file_.data() + position_, n);
    position_ += n;
    return true;
  }
  bool SetPosition(uint32_t p) {
    if (p > file_.size()) return false;
    position_ = p;
    return true;
  }
  static uint32_t Be16(const uint8_t* b) { return (uint32_t{b[0]} << 8) | b[1]; }
  static uint32_t Be32(const uint8_t* b) {
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  }

  ErrorCode Steps() {
    uint8_t b[8];
    if (!Read(4, b)) return error::kRead;
    if (Be16(b) != 1) return error::kFileVersion;
    if (Be16(b + 2) != 4) return error::kHeaderSize;
    if (!Read(8, b)) return error::kRead;
    tablePosition_ = Be32(b);
    count_ = Be32(b + 4);
    // The header takes 12 bytes and the shortest value is its 4-byte code alone, so 16 is the
    // lowest table position that leaves room for a value.
    if (tablePosition_ < 16) Note(OwnRefusal::kTableBeforeValue);
    uint64_t tableEnd = 0;
    if (count_ > 0) {
      const uint64_t valuePosition = position_;
      if (!SetPosition(tablePosition_)) return error::kPositionStream;
      if (count_ > 65536) Note(OwnRefusal::kTooManySymbols);
      for (uint32_t i = 0; i < count_; ++i) {
        if (!Read(2, b)) return error::kRead;
        const uint32_t n = Be16(b);
        if (n == 0 || n > 256) Note(OwnRefusal::kNameLength);
        const uint64_t name = position_;
        if (!Read(n)) return error::kRead;
        if (std::find(file_.begin() + name, file_.begin() + name + n, 0) ==
            file_.begin() + name + n) {
          Note(OwnRefusal::kNameWithoutZero);
        }
      }
      tableEnd = position_;
      if (!SetPosition(static_cast<uint32_t>(valuePosition))) return error::kPositionStream;
    }
    inValue_ = true;
    if (ErrorCode e = Value(0)) return e;
    inValue_ = false;
    if (position_ != tablePosition_) Note(OwnRefusal::kValueNotAtTable);
    // With no symbols the table was not visited, so its position is first sought here: a 16-byte
    // file whose value is just code 0, with table position 20, notes kValueNotAtTable and answers
    // kPositionStream.
    const uint64_t last = count_ > 0 ? tableEnd : tablePosition_;
    if (!SetPosition(static_cast<uint32_t>(last))) return error::kPositionStream;
    return error::kOk;
  }

  ErrorCode Value(uint32_t depth) {
    uint8_t b[4];
    if (!Read(4, b)) return error::kRead;
    const uint32_t code = Be32(b);
    if (code == kList || code == kPropList) {
      // The outermost list has depth 0 and counts as level 1, so level 1,001 is the first to be
      // noted.
      if (depth + 1 > 1000) Note(OwnRefusal::kTooDeep);
      if (!Read(2, b)) return error::kRead;
      const uint32_t n = Be16(b);
      for (uint32_t i = 0; i < n; ++i) {
        // The count is in pairs: a property list with n = 3 reads six values, each key before its
        // value.
        if (code == kPropList) {
          if (ErrorCode e = Value(depth + 1)) return e;
        }
        if (ErrorCode e = Value(depth + 1)) return e;
      }
      return error::kOk;
    }
    switch (code) {
      case 0:
        return error::kOk;
      case 1:
      case 18:
        return Read(4) ? error::kOk : error::kRead;
      case 6:
      case 8:
      case 11:
      case 19:
        return Read(8) ? error::kOk : error::kRead;
      case 9:
        return Read(16) ? error::kOk : error::kRead;
      case 12:
      case 16:
      case 17:
        return Read(2) ? error::kOk : error::kRead;
      case 3:
      case 5:
      case 20: {
        if (!Read(4, b)) return error::kRead;
        const uint32_t length = Be32(b);
        // Noted before Read makes its own check, so an overlong length is reported as
        // kLengthBeyondValue and not as kValueNotAtTable.
        if (position_ + length > tablePosition_) Note(OwnRefusal::kLengthBeyondValue);
        if (code == 3 && length == 0) Note(OwnRefusal::kTextWithoutZero);
        const uint64_t text = position_;
        if (!Read(length)) return error::kRead;
        if (code == 3 && std::find(file_.begin() + text, file_.begin() + text + length, 0) ==
                             file_.begin() + text + length) {
          Note(OwnRefusal::kTextWithoutZero);
        }
        return error::kOk;
      }
      default:  // 2, and every code that holds the index of #unknown
        if (!Read(2, b)) return error::kRead;
        if (Be16(b) >= count_) Note(OwnRefusal::kIndexOutsideTable);
        return error::kOk;
    }
  }

  const Bytes& file_;
  uint64_t position_ = 0;
  uint32_t tablePosition_ = 0;
  uint32_t count_ = 0;
  bool inValue_ = false;
  OwnRefusal refusal_ = OwnRefusal::kNone;
};

}  // namespace

ReferenceAnswer ReferenceLoad(const Bytes& file) { return Loader(file).Run(); }

}  // namespace persist_test
