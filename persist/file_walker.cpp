// The walk follows the load's order of checks to find the code, and
// reports in file order: the header, then (with symbols) the table's names
// are read ahead so that the value's symbols can be named, then the value,
// then the table's entries again as they are reported.
#include "persist/file_walker.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "persist/byte_order.h"
#include "persist/text_conversion.h"

bool MemoryBytes::Read(uint64_t offset, void* out, uint32_t count) {
  // The offset is tested first so that size_ - offset cannot wrap. With 10 bytes, a read of 3 at
  // offset 8 fails because only 2 are left, while a read of 0 at offset 10 succeeds.
  if (offset > size_ || count > size_ - offset) return false;
  // An empty read skips memcpy, which must not be given a null pointer even for zero bytes.
  if (count > 0) std::memcpy(out, bytes_ + offset, count);
  return true;
}

namespace {

constexpr uint32_t kWindowSize = 64 * 1024;

// The source's bytes a window at a time.
class Window {
 public:
  // The window starts with a length of 0, so the first request for a byte goes to the source.
  Window(ByteSource& source, uint64_t size) : source_(source), size_(size), bytes_(kWindowSize) {}

  // Copies count bytes (at most kWindowSize) at offset, within the size.
  bool Get(uint64_t offset, uint32_t count, uint8_t* out) {
    // A miss refills from offset itself, not from an aligned block, so any request of up to
    // kWindowSize bytes within the size is whole after one Fill. Fill does not check count, so the
    // caller must keep both limits.
    if (!Holds(offset, count) && !Fill(offset)) return false;
    std::memcpy(out, bytes_.data() + (offset - start_), count);
    return true;
  }
  // The offset of the first zero byte in [offset, offset + count), or
  // nullopt in *at when there is none; false when the source fails.
  bool FindZero(uint64_t offset, uint64_t count, std::optional<uint64_t>* at) {
    *at = std::nullopt;
    // Each turn searches what the window still holds from offset on, then moves past it. From a
    // fresh window, a count of 100,000 takes 65,536 bytes in the first turn and 34,464 in the
    // second.
    while (count > 0) {
      if (!Holds(offset, 1) && !Fill(offset)) return false;
      // At least 1 as long as offset is within the size, since the window holds that byte by now;
      // the loop therefore always advances.
      const uint64_t inWindow = std::min<uint64_t>(count, start_ + length_ - offset);
      const uint8_t* from = bytes_.data() + (offset - start_);
      if (const void* zero = std::memchr(from, 0, static_cast<size_t>(inWindow))) {
        *at = offset + static_cast<uint64_t>(static_cast<const uint8_t*>(zero) - from);
        return true;
      }
      offset += inWindow;
      count -= inWindow;
    }
    return true;
  }
  uint64_t failedAt() const { return failedAt_; }

 private:
  bool Holds(uint64_t offset, uint32_t count) const {
    // The first test keeps offset - start_ from wrapping. The sum is made in 64 bits, so a large
    // count cannot wrap it either.
    return offset >= start_ && offset - start_ + count <= length_;
  }
  bool Fill(uint64_t offset) {
    start_ = offset;
    // The last window is cut to the end of the file, because the source is only to be asked for
    // bytes within its size.
    length_ = static_cast<uint32_t>(std::min<uint64_t>(kWindowSize, size_ - offset));
    if (source_.Read(start_, bytes_.data(), length_)) return true;
    // The buffer may be partly overwritten after a failed read, so the window is emptied and no
    // later request is answered from it.
    length_ = 0;
    // This is where the failed window begins, which is the offset that was asked for; the
    // unreadable byte itself may lie further on.
    failedAt_ = offset;
    return false;
  }

  ByteSource& source_;
  uint64_t size_;
  std::vector<uint8_t> bytes_;
  uint64_t start_ = 0;
  uint32_t length_ = 0;
  uint64_t failedAt_ = 0;
};

class Walker {
 public:
  Walker(ByteSource& source, WalkObserver& observer)
      : size_(source.Size()), in_(source, size_), observer_(observer) {}

  ErrorCode Run();

 private:
  // The first damage the load meets is the file's.
  void Damage(uint64_t offset, ErrorCode code, DamageReason reason, uint64_t a = 0,
              uint64_t b = 0) {
    // Later calls are dropped, so the order in which the checks run decides which damage is
    // reported, not the offsets in the file.
    if (!damage_) damage_ = WalkDamage{offset, code, reason, a, b};
  }
  void Emit(const WalkField& field) { observer_.OnField(field); }
  // An empty or reversed span reports nothing, so callers can pass a start that lies past the end
  // of a short file without testing it first.
  void EmitSpan(FieldKind kind, uint64_t from, uint64_t to) {
    if (to > from) Emit({kind, from, to - from});
  }
  bool Header();
  void HeaderField(FieldKind kind, uint64_t offset, uint32_t width, uint32_t number, bool broken);
  // The table's entries from its position: read ahead (names kept) or
  // reported. Returns the table's end, or nullopt where it breaks (with
  // *failure the reason).
  std::optional<uint64_t> Table(bool report, std::optional<WalkDamage>* failure);
  // The value's records within [kValueOffset, bound_); its end, or nullopt
  // where a record breaks (with *failure the reason).
  std::optional<uint64_t> Value(std::optional<WalkDamage>* failure);
  // One record at at_, decoded into record; false where it breaks.
  bool Record(WalkField& record, std::optional<WalkDamage>* failure);
  // The next count bytes of the value, or false with *failure set.
  bool Take(uint32_t count, uint8_t* out, std::optional<WalkDamage>* failure);

  // Must stay declared before in_, which is constructed from it.
  const uint64_t size_;
  Window in_;
  WalkObserver& observer_;
  std::optional<WalkDamage> damage_;
  uint32_t tablePosition_ = 0;
  uint32_t count_ = 0;
  // The smaller of the table's position and the file's size. Take and Record compare it with
  // tablePosition_ to tell a value that runs into the table from a file that ends too soon.
  uint64_t bound_ = 0;  // the end of the value's bytes
  uint64_t at_ = 0;     // the value's next byte
  // Filled by the read-ahead pass of Table only. When that pass breaks, it holds just the entries
  // before the break, so it can be shorter than count_.
  std::vector<std::string> names_;
  std::optional<uint64_t> zeroAt_;  // the last text record's first zero byte
};

ErrorCode Walker::Run() {
  // True means only that the header's fields are all there and the layout is known; damage_ may
  // already be set by a refused table position or symbol count.
  if (Header()) {
    std::optional<WalkDamage> tableFailure;
    std::optional<uint64_t> tableEnd;
    const bool tableInFile = tablePosition_ <= size_;
    // A refused header leaves no table worth reading, so the names stay empty. Otherwise a failure
    // here is recorded before the value is walked and wins over any damage in the value.
    if (count_ > 0 && !damage_) {
      tableEnd = Table(false, &tableFailure);
      if (tableFailure)
        Damage(tableFailure->offset, tableFailure->code, tableFailure->reason, tableFailure->a,
               tableFailure->b);
    }
    // These two refusals end the walk after the header. A table past the end is not among them:
    // the value is still reported, up to the end of the file.
    const bool headerRefused = damage_ && (damage_->reason == DamageReason::kTableBeforeValue ||
                                           damage_->reason == DamageReason::kTooManySymbols);
    if (headerRefused) {
      EmitSpan(FieldKind::kUnread, format::kValueOffset, size_);
    } else {
      // A table position of 100 in an 80-byte file gives a bound of 80, so the value is never read
      // past the file.
      bound_ = std::min<uint64_t>(tablePosition_, size_);
      std::optional<WalkDamage> valueFailure;
      const std::optional<uint64_t> valueEnd = Value(&valueFailure);
      if (valueFailure) {
        Damage(valueFailure->offset, valueFailure->code, valueFailure->reason, valueFailure->a,
               valueFailure->b);
      } else {
        // Without a failure Value has returned an end, so the optional can be read here.
        EmitSpan(FieldKind::kGap, *valueEnd, bound_);
        if (!tableInFile) {
          // Without symbols: the value read whole, the stream is not set
          // to a table position past the end.
          Damage(format::kTablePositionOffset, error::kPositionStream, DamageReason::kTablePastEnd,
                 tablePosition_, size_);
        } else if (*valueEnd != tablePosition_) {
          Damage(*valueEnd, error::kRead, DamageReason::kValueEndsEarly, *valueEnd, tablePosition_);
        }
      }
      if (tableInFile) {
        if (count_ > 0) {
          std::optional<WalkDamage> ignored;
          // The read-ahead pass has recorded the table's damage, so this pass only reports. If it
          // breaks, Table has already reported the rest as kUnread and there is no trailing span
          // to add.
          tableEnd = Table(true, &ignored);
          if (tableEnd) EmitSpan(FieldKind::kTrailing, *tableEnd, size_);
        } else {
          EmitSpan(FieldKind::kTrailing, tablePosition_, size_);
        }
      }
    }
  }
  if (!damage_) return error::kOk;
  observer_.OnDamage(*damage_);
  return damage_->code;
}

void Walker::HeaderField(FieldKind kind, uint64_t offset, uint32_t width, uint32_t number,
                         bool broken) {
  WalkField field{kind, offset, width};
  // A field cut by the end of the file keeps number at 0, since its value is not whole. A 4-byte
  // field at offset 12 of a 14-byte file is reported broken with a size of 2.
  if (offset + width > size_) {
    field.size = size_ > offset ? size_ - offset : 0;
    field.broken = true;
    if (field.size == 0) return;
  } else {
    field.number = number;
    field.broken = broken;
  }
  Emit(field);
}

bool Walker::Header() {
  // Zeroed so that the fields decoded below have defined values when the file is shorter than the
  // header; the size checks then decide which of them count.
  uint8_t header[format::kValueOffset] = {};
  const uint32_t present = static_cast<uint32_t>(std::min<uint64_t>(size_, sizeof(header)));
  if (!in_.Get(0, present, header)) {
    Damage(in_.failedAt(), error::kRead, DamageReason::kUnreadable, in_.failedAt());
    return false;
  }
  const uint16_t version = LoadBe16(header + format::kVersionOffset);
  const uint16_t headerSize = LoadBe16(header + format::kHeaderSizeOffset);
  tablePosition_ = LoadBe32(header + format::kTablePositionOffset);
  count_ = LoadBe32(header + format::kSymbolCountOffset);

  // Too short for the first two fields, so neither is judged. A file cut later in the header has
  // its version and header size checked first, and a wrong one is reported in place of the cut.
  if (size_ < format::kTablePositionOffset) {
    HeaderField(FieldKind::kVersion, format::kVersionOffset, 2, version, false);
    HeaderField(FieldKind::kHeaderSize, format::kHeaderSizeOffset, 2, headerSize, false);
    Damage(size_, error::kRead, DamageReason::kHeaderCut, size_);
    return false;
  }
  if (version != format::kVersion) {
    HeaderField(FieldKind::kVersion, format::kVersionOffset, 2, version, true);
    // The rest is not interpreted, because its layout is known only for the expected version.
    EmitSpan(FieldKind::kUnread, format::kHeaderSizeOffset, size_);
    Damage(format::kVersionOffset, error::kFileVersion, DamageReason::kWrongVersion, version);
    return false;
  }
  HeaderField(FieldKind::kVersion, format::kVersionOffset, 2, version, false);
  if (headerSize != format::kHeaderSizeField) {
    HeaderField(FieldKind::kHeaderSize, format::kHeaderSizeOffset, 2, headerSize, true);
    EmitSpan(FieldKind::kUnread, format::kTablePositionOffset, size_);
    Damage(format::kHeaderSizeOffset, error::kHeaderSize, DamageReason::kWrongHeaderSize,
           headerSize);
    return false;
  }
  HeaderField(FieldKind::kHeaderSize, format::kHeaderSizeOffset, 2, headerSize, false);
  if (size_ < format::kValueOffset) {
    HeaderField(FieldKind::kTablePosition, format::kTablePositionOffset, 4, tablePosition_, false);
    HeaderField(FieldKind::kSymbolCount, format::kSymbolCountOffset, 4, count_, false);
    Damage(size_, error::kRead, DamageReason::kHeaderCut, size_);
    return false;
  }

  // The load's order: with symbols the table is sought first.
  if (count_ > 0 && tablePosition_ > size_) {
    Damage(format::kTablePositionOffset, error::kPositionStream, DamageReason::kTablePastEnd,
           tablePosition_, size_);
  } else if (tablePosition_ < format::kSmallestTablePosition) {
    Damage(format::kTablePositionOffset, error::kRead, DamageReason::kTableBeforeValue,
           tablePosition_);
  } else if (count_ > format::kMaxSymbols) {
    Damage(format::kSymbolCountOffset, error::kRead, DamageReason::kTooManySymbols, count_);
  }
  // Only the chain above can have set damage_ by now, so its offset tells which of the two fields
  // to mark broken.
  const bool positionRefused = damage_ && damage_->offset == format::kTablePositionOffset;
  HeaderField(FieldKind::kTablePosition, format::kTablePositionOffset, 4, tablePosition_,
              positionRefused);
  HeaderField(FieldKind::kSymbolCount, format::kSymbolCountOffset, 4, count_,
              damage_ && !positionRefused);
  return true;
}

std::optional<uint64_t> Walker::Table(bool report, std::optional<WalkDamage>* failure) {
  // Kept in 64 bits, so that adding entry sizes to a position near the 32-bit limit does not wrap.
  uint64_t at = tablePosition_;
  // Reports the entry from at with the bytes it has, and the rest unread.
  auto broken = [&](uint64_t needed, uint32_t length, DamageReason reason, uint64_t offset,
                    uint64_t a, uint64_t b) -> std::optional<uint64_t> {
    *failure = WalkDamage{offset, error::kRead, reason, a, b};
    if (report) {
      // An entry at 100 that needs 22 bytes in a 110-byte file is reported with the 10 it has. A
      // needed size of 0 reports no entry, and everything from at on is unread.
      const uint64_t end = std::min(at + needed, size_);
      WalkField entry{FieldKind::kSymbolEntry, at, end - at};
      entry.broken = true;
      entry.number = length;
      // When the file ends inside the length field, this clamps to the end and the text size
      // becomes 0.
      entry.textOffset = std::min(at + format::kNameLengthSize, end);
      entry.textSize = end - entry.textOffset;
      if (entry.size > 0) Emit(entry);
      EmitSpan(FieldKind::kUnread, end, size_);
    }
    return std::nullopt;
  };
  char name[format::kMaxStoredNameLength];
  for (uint32_t i = 0; i < count_; ++i) {
    uint8_t field[format::kNameLengthSize];
    if (at + format::kNameLengthSize > size_) {
      return broken(format::kNameLengthSize, 0, DamageReason::kTableCut, at, i, count_);
    }
    if (!in_.Get(at, format::kNameLengthSize, field)) {
      // Nothing of the entry is claimed after a failed read; all of it goes into the unread span.
      return broken(0, 0, DamageReason::kUnreadable, in_.failedAt(), in_.failedAt(), 0);
    }
    const uint16_t length = LoadBe16(field);
    const uint64_t entrySize = format::kNameLengthSize + uint64_t{length};
    // Checked before the name is read, since it must fit the name buffer. The broken entry covers
    // the length field alone, as a refused length cannot say where the name ends.
    if (length == 0 || length > format::kMaxStoredNameLength) {
      return broken(format::kNameLengthSize, length, DamageReason::kNameLength, at, i, length);
    }
    if (at + entrySize > size_) {
      return broken(entrySize, length, DamageReason::kTableCut, at, i, count_);
    }
    if (!in_.Get(at + format::kNameLengthSize, length, reinterpret_cast<uint8_t*>(name))) {
      return broken(0, 0, DamageReason::kUnreadable, in_.failedAt(), in_.failedAt(), 0);
    }
    const void* zero = std::memchr(name, 0, length);
    if (zero == nullptr) {
      return broken(entrySize, length, DamageReason::kNameWithoutZero, at + format::kNameLengthSize,
                    i, 0);
    }
    // Does not count the zero byte. For a stored length of 10 with the zero at index 6 this is 6,
    // and the 3 bytes from index 7 on are reported as kAfterZero.
    const auto nameLength = static_cast<uint32_t>(static_cast<const char*>(zero) - name);
    if (report) {
      WalkField entry{FieldKind::kSymbolEntry, at, entrySize};
      entry.number = length;
      entry.named = true;
      entry.name = names_[i];
      entry.textOffset = at + format::kNameLengthSize;
      entry.textSize = length;
      Emit(entry);
      EmitSpan(FieldKind::kAfterZero, entry.textOffset + nameLength + 1, at + entrySize);
    } else {
      // Converts in place. The same nameLength is used for the stored name, so the conversion must
      // keep the number of bytes.
      ConvertShortText(name, nameLength, kMacToWindows);
      names_.emplace_back(name, nameLength);
    }
    at += entrySize;
  }
  return at;
}

std::optional<uint64_t> Walker::Value(std::optional<WalkDamage>* failure) {
  at_ = format::kValueOffset;
  struct OpenList {
    uint32_t left;  // entries, or pairs, still to come
    bool properties;
    bool propertyNext;  // the next record is a pair's property
  };
  // The open lists, outermost first. An explicit stack takes the place of recursion, and Record's
  // depth check limits how far it grows.
  std::vector<OpenList> lists;
  do {
    WalkField record{FieldKind::kRecord, at_, 0};
    record.depth = static_cast<uint32_t>(lists.size()) + 1;
    record.role = lists.empty()               ? Role::kTop
                  : lists.back().propertyNext ? Role::kProperty
                                              : Role::kEntry;
    // Cleared for each record, or a number after a text would be given that text's zero byte.
    zeroAt_.reset();
    if (!Record(record, failure)) {
      // A record cut short has every byte up to the value's end.
      const DamageReason reason = (*failure)->reason;
      // For other reasons at_ already stands where the record's bytes stop, as when a list is too
      // deep and only its type code was taken.
      if (reason == DamageReason::kPastTable || reason == DamageReason::kValueCut) at_ = bound_;
      record.size = at_ - record.offset;
      record.broken = true;
      if (record.size > 0) Emit(record);
      EmitSpan(FieldKind::kUnread, at_, bound_);
      return std::nullopt;
    }
    record.size = at_ - record.offset;
    Emit(record);
    if (zeroAt_) EmitSpan(FieldKind::kAfterZero, *zeroAt_ + 1, record.textOffset + record.textSize);
    // The record is counted in its parent before its own list is opened, so a nested list is one
    // entry however much it holds.
    if (!lists.empty()) {
      OpenList& parent = lists.back();
      // A property does not lower the count; its value does. A property list of 2 pairs therefore
      // takes 4 records, with left going from 2 to 1 after the second and to 0 after the fourth.
      if (parent.propertyNext) {
        parent.propertyNext = false;
      } else {
        --parent.left;
        parent.propertyNext = parent.properties;
      }
    }
    if (record.payload == format::Payload::kList || record.payload == format::Payload::kPropList) {
      const bool properties = record.payload == format::Payload::kPropList;
      // An empty list is pushed with 0 left and popped at once by the loop below. That loop can
      // close several lists together when one record is the last entry of each.
      lists.push_back({record.number, properties, properties});
    }
    while (!lists.empty() && lists.back().left == 0) lists.pop_back();
  } while (!lists.empty());
  return at_;
}

bool Walker::Take(uint32_t count, uint8_t* out, std::optional<WalkDamage>* failure) {
  // at_ never passes bound_, so the subtraction cannot wrap, and a request for exactly the bytes
  // left is allowed.
  if (count > bound_ - at_) {
    // Within a table in the file, the value has run into it; otherwise the
    // file ends first.
    if (bound_ == tablePosition_) {
      *failure = WalkDamage{at_, error::kRead, DamageReason::kPastTable, tablePosition_};
    } else {
      *failure = WalkDamage{at_, error::kRead, DamageReason::kValueCut, count};
    }
    return false;
  }
  if (!in_.Get(at_, count, out)) {
    *failure = WalkDamage{in_.failedAt(), error::kRead, DamageReason::kUnreadable, in_.failedAt()};
    return false;
  }
  // Moved only on success, so after a failure at_ still marks the start of the field that could
  // not be read.
  at_ += count;
  return true;
}

bool Walker::Record(WalkField& record, std::optional<WalkDamage>* failure) {
  uint8_t b[format::kLargestFixedSize];
  if (!Take(format::kTypeCodeSize, b, failure)) return false;
  record.code = LoadBe32(b);
  const format::RecordKind kind = format::KindOf(record.code);
  record.payload = kind.payload;
  if (kind.payload == format::Payload::kList || kind.payload == format::Payload::kPropList) {
    // The depth counts the lists that enclose the record and the record.
    if (record.depth > format::kMaxNesting) {
      *failure =
          WalkDamage{record.offset, error::kRead, DamageReason::kTooDeep, format::kMaxNesting};
      return false;
    }
  }
  // Overwrites the type code in b, which is already decoded. For a text or handle this takes only
  // the length; the bytes themselves are dealt with below.
  if (!Take(kind.fixedSize, b, failure)) return false;
  switch (kind.payload) {
    case format::Payload::kNone:
      return true;
    case format::Payload::kInt32:
      record.integer = static_cast<int32_t>(LoadBe32(b));
      return true;
    case format::Payload::kInt16:
      // Narrowed to 16 signed bits before it is widened, so the bytes FF FE give -2 and not
      // 65,534.
      record.integer = static_cast<int16_t>(LoadBe16(b));
      return true;
    case format::Payload::kWords:
      for (uint32_t i = 0; i < kind.words; ++i) record.words[i] = LoadBe32(b + 4 * i);
      return true;
    case format::Payload::kHostBytes4:
      std::memcpy(record.hostBytes, b, sizeof(record.hostBytes));
      return true;
    case format::Payload::kDouble:
      record.real = LoadDouble(b);
      return true;
    case format::Payload::kList:
    case format::Payload::kPropList:
      record.number = LoadBe16(b);
      return true;
    case format::Payload::kSymbolIndex:
    case format::Payload::kUnstorable: {
      const uint16_t index = LoadBe16(b);
      // Set before the index is checked, so that a refused record still shows it.
      record.number = index;
      // Tested apart from count_, because names_ may be short after a broken table. With 5 symbols
      // and a break in the third entry, index 3 is valid but gets no name.
      if (index < names_.size()) {
        record.named = true;
        record.name = names_[index];
      }
      // at_ has moved past the index, so the damage offset steps back to it. With 3 symbols, 0 to
      // 2 are accepted; with none, every index is refused.
      if (index >= count_) {
        *failure = WalkDamage{at_ - format::kSymbolIndexSize, error::kRead,
                              DamageReason::kIndexOutsideTable, index, count_};
        return false;
      }
      return true;
    }
    case format::Payload::kText:
    case format::Payload::kHandleBytes: {
      const uint32_t length = LoadBe32(b);
      record.number = length;
      const uint64_t lengthAt = at_ - format::kLengthSize;
      const bool text = kind.payload == format::Payload::kText;
      // A text needs at least its zero byte, so a length of 0 is refused, while a handle may be
      // empty.
      if (text && length == 0) {
        *failure = WalkDamage{lengthAt, error::kRead, DamageReason::kTextWithoutZero, 0};
        return false;
      }
      // Compares with the bytes left instead of adding to at_. With 40 left, a length of 50 fails
      // and the text is reported with the 40 that exist.
      if (length > bound_ - at_) {
        record.textOffset = at_;
        record.textSize = bound_ - at_;
        if (bound_ == tablePosition_) {
          *failure = WalkDamage{lengthAt, error::kRead, DamageReason::kLengthPastTable, length,
                                bound_ - at_};
        } else {
          *failure = WalkDamage{at_, error::kRead, DamageReason::kValueCut, length};
        }
        // Value does not move at_ for kLengthPastTable, so it is done here to give the broken
        // record every byte up to the bound.
        at_ = bound_;
        return false;
      }
      record.textOffset = at_;
      record.textSize = length;
      // The bytes are stepped over, not copied. Those of a handle are never read from the source,
      // and a text is only searched for its zero, so length may exceed the window.
      at_ += length;
      if (!text) return true;
      std::optional<uint64_t> zero;
      if (!in_.FindZero(record.textOffset, length, &zero)) {
        *failure =
            WalkDamage{in_.failedAt(), error::kRead, DamageReason::kUnreadable, in_.failedAt()};
        return false;
      }
      if (!zero) {
        *failure =
            WalkDamage{record.textOffset, error::kRead, DamageReason::kTextWithoutZero, length};
        return false;
      }
      // Kept for Value, which reports the bytes behind the zero after it has emitted the record
      // that contains them.
      zeroAt_ = *zero;
      return true;
    }
  }
  return true;
}

}  // namespace

ErrorCode WalkFile(ByteSource& source, WalkObserver& observer) {
  // One Walker serves one walk: its names, damage and positions are never reset, and it refers to
  // source and observer, which must outlive it.
  Walker walker(source, observer);
  return walker.Run();
}
