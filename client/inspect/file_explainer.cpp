/*
 * Turns the walk over a saved-value file into lines of offset, hex and meaning, into rows with the
 * same words, or into a bare verdict. WalkFile drives it through OnField and OnDamage. A record or
 * symbol entry waits in pending_ until the next field tells whether a zero byte ended its text
 * early, and a list below the depth limit waits in collapse_ while the records inside it are
 * swallowed. At most one of the two is set at a time, and run flushes both after the walk. A field
 * that is due gets its words from meaning and its layout from show.
 */
#include "client/inspect/file_explainer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "persist/saved_value_format.h"
#include "persist/text_conversion.h"
#include "valuetext/grouped_number.h"
#include "valuetext/hex_text.h"
#include "valuetext/value_text.h"

namespace client {
namespace {

// The explainer's words for the kinds of the format's table.
struct KindName {
  ValueType code;
  const char* name;
};

constexpr KindName kKindNames[] = {
    {format::kVoid, "VOID"},        {format::kInteger, "integer"},
    {format::kSymbol, "symbol"},    {format::kString, "string"},
    {format::kHandle5, "media5"},   {format::kFloat, "float"},
    {format::kList, "list"},        {format::kPoint, "point"},
    {format::kRect, "rect"},        {format::kPropList, "property list"},
    {format::kPair11, "pair11"},    {format::kShort12, "short12"},
    {format::kShort16, "short16"},  {format::kShort17, "short17"},
    {format::kQuad18, "quad18"},    {format::kDouble19, "double19"},
    {format::kHandle20, "media20"},
};
// A kind added to the format's table without a word here stops the build, instead of being printed
// as opaque.
static_assert(std::size(kKindNames) == std::size(format::kStorableKinds));

// The result points at a string literal, so it stays valid for the whole run and is not to be
// freed.
const char* NameOfKind(uint32_t code) {
  for (const KindName& kind : kKindNames) {
    if (kind.code == code) return kind.name;
  }
  return "opaque";
}

constexpr uint32_t kBytesPerLine = 16;
// A payload longer than this shows its first and last line only.
constexpr uint64_t kShortened = 2 * kBytesPerLine;

// One takes the singular, any other number the plural, zero included: "1 byte", "0 bytes".
std::string Plural(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string HexLiteral(const std::vector<uint8_t>& bytes) {
  return valuetext::ByteLiteral(bytes.data(), bytes.size());
}

// Cuts a line to `width` characters of UTF-8, its last one a mark that
// it was cut.
void CutToWidth(std::string& line, size_t width) {
  // Counts characters by their first bytes, skipping continuation bytes (10xxxxxx). The character
  // that would be number width + 1 triggers the cut, and the one before it gives way to the mark:
  // "abcdefg" at width 5 becomes "abcd" and the mark. The width must be at least 1, since the
  // search for the last kept character steps back from the current one; line() calls this for
  // widths above 0.
  size_t characters = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<uint8_t>(line[i]) & 0xC0) == 0x80) continue;
    if (characters++ == width) {
      size_t last = i;
      do {
        --last;
      } while (last > 0 && (static_cast<uint8_t>(line[last]) & 0xC0) == 0x80);
      line.resize(last);
      line += "\u2026";
      return;
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
}

// The offset column: as wide as the file's last offset, with a space
// before it, and never narrower than its heading's 8.
int OffsetWidth(uint64_t fileSize) {
  // An empty file has no last offset, and 0 - 1 would wrap, so 0 stands in. A file of 100,000,000
  // bytes ends at offset 99999999, eight digits, and gets a column of 9.
  const std::string last = std::to_string(fileSize > 0 ? fileSize - 1 : 0);
  return std::max(8, static_cast<int>(last.size()) + 1);
}

// Bytes in hex per line: 16, or fewer where the terminal is too narrow to
// leave the meaning 32 characters beside them.
uint32_t BytesPerLine(size_t width, int offsetWidth) {
  // The sum is the offset column, two spaces, two digits a byte with a space between bytes, two
  // spaces and the meaning. With an offset column of 8, 16 bytes need 8 + 2 + 47 + 2 + 32 = 91
  // characters and 8 bytes need 67; anything narrower gets 4. A width of 0 means no limit and
  // takes 16.
  constexpr size_t kMeaning = 32;
  for (const uint32_t bytes : {16u, 8u}) {
    if (width == 0 ||
        static_cast<size_t>(offsetWidth) + 2 + 3 * bytes - 1 + 2 + kMeaning <= width) {
      return bytes;
    }
  }
  return 4;
}

// Good for one run: the counters, the pending field and the verdict carry over from field to field
// and are not reset. Without out and rows it still follows the walk far enough to fill the
// verdict.
class Explainer final : public WalkObserver {
 public:
  Explainer(ByteSource& source, const ExplainOptions& options, std::ostream* out,
            std::vector<ExplainedField>* rows = nullptr)
      : source_(source),
        options_(options),
        out_(out),
        rows_(rows),
        size_(source.Size()),
        offsetWidth_(OffsetWidth(size_)),
        bytesPerLine_(BytesPerLine(options.width, offsetWidth_)) {}

  FileVerdict run() {
    if (out_ != nullptr) {
      // Places "offset" so that it ends where the right-aligned numbers end, then pads to the
      // column where show puts the meaning: 59 characters for an offset column of 8 and 16 bytes a
      // line. The two computations have to change together.
      std::string heading =
          std::string(static_cast<size_t>(offsetWidth_) - 6, ' ') + "offset  bytes";
      heading.resize(static_cast<size_t>(offsetWidth_) + 2 + 3 * bytesPerLine_ - 1 + 2, ' ');
      line(heading + "meaning");
    }
    // OnField and OnDamage run inside this call. Afterwards the last record or entry, or a
    // collapsed list, may still be waiting for a next field that does not come, so both are
    // flushed before the damage line, which has to be the last.
    verdict_.code = WalkFile(source_, *this).value();
    flushPending();
    endCollapse();
    if (verdict_.damage && out_ != nullptr) {
      line("damaged at byte " + std::to_string(verdict_.damage->offset) + ": " +
           verdict_.damage->what);
    }
    if (verdict_.code == 0) {
      verdict_.summary = top_ + ", " + Plural(symbols_, "symbol", "symbols") + ", " +
                         Plural(size_, "byte", "bytes");
    }
    flush();
    // A member is not moved from by a plain return, so the move is spelled out; verdict_ is spent
    // afterwards.
    return std::move(verdict_);
  }

  void OnField(const WalkField& field) override {
    // The record at depth 1 is the file's value itself, and it names the summary. This and the
    // three notes below come before the early return, because the verdict needs them even when no
    // line or row is wanted.
    if (field.kind == FieldKind::kRecord && field.depth == 1 && !field.broken) {
      top_ = NameOfKind(field.code);
      if (field.payload == format::Payload::kList || field.payload == format::Payload::kPropList) {
        top_ += " of " + Plural(field.number, "entry", "entries");
      }
    }
    if (field.kind == FieldKind::kSymbolCount) symbols_ = field.number;
    if (field.kind == FieldKind::kTablePosition) tablePosition_ = field.number;
    // Kept for words(), which tells a string from a handle by it when a length runs past the
    // table.
    if (field.kind == FieldKind::kRecord && field.broken) brokenCode_ = field.code;
    if (out_ == nullptr && rows_ == nullptr) return;
    if (collapse_) {
      // Deeper records, and the bytes after a zero byte, belong to the collapsed list and merely
      // move its end forward. Any other field, such as a record at the list's own depth or the
      // first symbol entry, closes the list and is then handled as usual.
      const bool inside = field.kind == FieldKind::kAfterZero ||
                          (field.kind == FieldKind::kRecord && field.depth > collapse_->depth);
      if (inside) {
        collapse_->end = field.offset + field.size;
        return;
      }
      endCollapse();
    }
    if (field.kind == FieldKind::kAfterZero && pending_) {
      // Inside the pending record or entry: its bytes up to here first.
      zeroAt_ = field.offset - 1;
      const WalkField record = *pending_;
      pending_.reset();
      show(record.offset, field.offset - record.offset, record.depth, meaning(record));
      show(field.offset, field.size, record.depth,
           Plural(field.size, "byte", "bytes") + " after the zero byte, never read");
      return;
    }
    flushPending();
    // A broken list is not collapsed, so that its damage gets its own line. With a depth of 1 the
    // outermost list is shown entry by entry and the lists directly inside it take one line each.
    const bool list =
        field.payload == format::Payload::kList || field.payload == format::Payload::kPropList;
    if (field.kind == FieldKind::kRecord && list && field.depth > options_.depth && !field.broken) {
      collapse_ = Collapse{field, field.offset + field.size, field.depth};
      return;
    }
    if (field.kind == FieldKind::kRecord || field.kind == FieldKind::kSymbolEntry) {
      pending_ = field;  // a text's zero byte may lie inside it
      // Safe from being overwritten too early, since the previous pending field was flushed above
      // and has already used its name.
      if (field.named) pendingName_ = std::string(field.name);
      return;
    }
    show(field.offset, field.size, 0, meaning(field));
  }

  void OnDamage(const WalkDamage& damage) override {
    // The wording is settled here, from tablePosition_ and brokenCode_ as the fields seen so far
    // have left them.
    verdict_.damage = FileDamage{damage.offset, damage.code.value(), words(damage)};
  }

 private:
  // A list deeper than --depth, shown on one line with what it holds.
  struct Collapse {
    WalkField list;
    // One past the last byte covered so far; the printed range ends at end - 1.
    uint64_t end;
    uint32_t depth;
  };

  void flushPending() {
    if (!pending_) return;
    // Copied out before the reset, which destroys the held field.
    const WalkField record = *pending_;
    pending_.reset();
    // A zero found in an earlier text would otherwise still be set and give this record's text a
    // wrong end.
    zeroAt_.reset();
    show(record.offset, record.size, record.depth, meaning(record));
  }

  void endCollapse() {
    if (!collapse_) return;
    const WalkField& list = collapse_->list;
    const uint64_t end = collapse_->end;
    std::string text = role(list) + listWords(list) + ", bytes " + std::to_string(list.offset) +
                       " to " + std::to_string(end - 1);
    collapse_.reset();
    show(list.offset, end - list.offset, list.depth, text);
  }

  static std::string role(const WalkField& field) {
    return field.role == Role::kProperty ? "property: " : "";
  }

  static std::string listWords(const WalkField& list) {
    return list.payload == format::Payload::kPropList
               ? "property list, " + Plural(list.number, "pair", "pairs")
               : "list, " + Plural(list.number, "entry", "entries");
  }

  std::vector<uint8_t> bytesAt(uint64_t offset, uint64_t count) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    // A failed read gives no bytes instead of stopping, so the field keeps its line, offset and
    // words. A count of 0 does not touch the source.
    if (count > 0 && !source_.Read(offset, bytes.data(), static_cast<uint32_t>(count))) {
      bytes.clear();
    }
    return bytes;
  }

  // The text of a string record or a name, up to its zero byte, shortened
  // to its ends unless --full.
  std::string textOf(const WalkField& field) {
    // textSize counts the closing zero byte, which is left out here: a text at 30 with size 6 ends
    // at 35 and has length 5. An earlier zero, noted in zeroAt_, takes precedence.
    const uint64_t end = zeroAt_ ? *zeroAt_ : field.textOffset + field.textSize - 1;
    const uint64_t length = end - field.textOffset;
    auto read = [&](uint64_t offset, uint64_t count) {
      std::vector<uint8_t> bytes = bytesAt(offset, count);
      std::string text(bytes.begin(), bytes.end());
      // The conversion works on this copy, so the hex column still shows the bytes as they are in
      // the file.
      ConvertText(text.data(), static_cast<uint32_t>(text.size()), kMacToWindows);
      return valuetext::QuoteText(text);
    };
    if (options_.full || length <= kShortened) return read(field.textOffset, length);
    // For a length of 40 this quotes bytes 0 to 15 and 24 to 39. The ends are 16 bytes long
    // however many bytes a line holds.
    return read(field.textOffset, kBytesPerLine) + "..." + read(end - kBytesPerLine, kBytesPerLine);
  }

  // Not free of effects: for a symbol entry it advances entries_. It must therefore be called once
  // per entry and in file order, or the numbers printed for the symbols shift.
  std::string meaning(const WalkField& field) {
    switch (field.kind) {
      case FieldKind::kVersion:
        return header(field, "version ");
      case FieldKind::kHeaderSize:
        return header(field, "header size ");
      case FieldKind::kTablePosition:
        return header(field, "symbol table at offset ");
      case FieldKind::kSymbolCount:
        return header(field, "symbol count ");
      case FieldKind::kRecord:
        return role(field) + recordWords(field);
      case FieldKind::kSymbolEntry: {
        // A damaged entry takes a number too, so the line names the place in the table where the
        // trouble is.
        const std::string entry = "symbol " + std::to_string(entries_++);
        if (field.broken) return entry + ", damaged";
        return entry + ": length " + std::to_string(field.number) + ", " +
               valuetext::SymbolText(pendingName_);
      }
      case FieldKind::kAfterZero:
        return Plural(field.size, "byte", "bytes") + " after the zero byte, never read";
      case FieldKind::kGap:
        return Plural(field.size, "byte", "bytes") +
               " between the value's end and the symbol table";
      case FieldKind::kTrailing:
        return Plural(field.size, "byte", "bytes") + " after the symbol table, never read";
      case FieldKind::kUnread:
        return Plural(field.size, "byte", "bytes") + " after the damage, never read";
    }
    return {};
  }

  static std::string header(const WalkField& field, const char* what) {
    // Broken alone does not mean cut: a version that is complete but wrong is still printed as a
    // number. Fewer than 2 bytes for the version or header size, or 4 for the other two, means
    // there is no whole number to print.
    if (field.broken &&
        field.size <
            (field.kind == FieldKind::kVersion || field.kind == FieldKind::kHeaderSize ? 2u : 4u)) {
      return std::string(what) + "(cut short)";
    }
    return what + std::to_string(field.number);
  }

  std::string recordWords(const WalkField& field) {
    // Tested before the name lookup, because a code that is not all there cannot name a kind.
    if (field.size < format::kTypeCodeSize) return "a type code, cut short";
    const std::string kind = NameOfKind(field.code);
    if (field.broken) return kind + ", damaged";
    const format::RecordKind shape = format::KindOf(field.code);
    switch (field.payload) {
      case format::Payload::kNone:
        return kind;
      case format::Payload::kInt32:
        return kind + " " + std::to_string(field.integer);
      case format::Payload::kSymbolIndex:
        return kind + " " + symbolWords(field);
      case format::Payload::kUnstorable:
        return "type " + std::to_string(field.code) + ", not storable, loads as symbol " +
               symbolWords(field);
      case format::Payload::kText:
        return kind + " " + textOf(field) + " (" + Plural(field.number, "byte", "bytes") + ")";
      case format::Payload::kHandleBytes:
        // A long handle gives its byte count alone, unlike a text, which keeps both ends; up to 32
        // bytes, or with full, the bytes are written out.
        if (!options_.full && field.textSize > kShortened) {
          return kind + ", " + Plural(field.textSize, "byte", "bytes");
        }
        return kind + "(" + HexLiteral(bytesAt(field.textOffset, field.textSize)) + ")";
      case format::Payload::kDouble: {
        const std::string number = valuetext::FormatFloat(field.real);
        // The plain float reads "float 1.5", the other double-sized kind "double19(1.5)".
        return field.code == format::kFloat ? kind + " " + number : kind + "(" + number + ")";
      }
      case format::Payload::kList:
      case format::Payload::kPropList:
        return listWords(field);
      case format::Payload::kWords: {
        std::string text = kind + "(";
        for (uint32_t i = 0; i < shape.words; ++i) {
          if (i > 0) text += ", ";
          // A point's and a rect's words are signed; a pair11's are not.
          text += field.code == format::kPair11
                      ? std::to_string(field.words[i])
                      : std::to_string(static_cast<int32_t>(field.words[i]));
        }
        return text + ")";
      }
      case format::Payload::kInt16:
        return kind + "(" + std::to_string(field.integer) + ")";
      case format::Payload::kHostBytes4:
        return kind + "(" +
               HexLiteral(
                   std::vector<uint8_t>(field.hostBytes, field.hostBytes + shape.fixedSize)) +
               ")";
    }
    return kind;
  }

  std::string symbolWords(const WalkField& field) {
    // A name is known once the table has been read, which a damaged file
    // may not allow.
    if (!field.named) return "index " + std::to_string(field.number);
    return valuetext::SymbolText(pendingName_) + " (index " + std::to_string(field.number) + ")";
  }

  std::string words(const WalkDamage& d) {
    // What d.a and d.b hold depends on the reason: for a bad name length they are the symbol's
    // number and the length, for a cut table the symbol's number and the count.
    switch (d.reason) {
      case DamageReason::kHeaderCut:
        return "the file ends inside the header";
      case DamageReason::kWrongVersion:
        // A version no stashBox could have written: another kind of file.
        if (d.a == 0 || d.a > 0xFF) {
          return "not a stashBox file: its first two bytes read as version " + std::to_string(d.a) +
                 ", not " + std::to_string(format::kVersion);
        }
        return "version " + std::to_string(d.a) + ", not " + std::to_string(format::kVersion);
      case DamageReason::kWrongHeaderSize:
        return "header size " + std::to_string(d.a) + ", not " +
               std::to_string(format::kHeaderSizeField);
      case DamageReason::kTableBeforeValue:
        return "a symbol table position of " + std::to_string(d.a) + ", before offset " +
               std::to_string(format::kSmallestTablePosition) + ", leaves no room for a value";
      case DamageReason::kTablePastEnd:
        return "the symbol table's position " + std::to_string(d.a) + " lies past the end of the " +
               Plural(d.b, "byte", "bytes") + " of the file";
      case DamageReason::kTooManySymbols:
        return Plural(d.a, "symbol", "symbols") + ", more than " +
               valuetext::GroupedNumber(format::kMaxSymbols);
      case DamageReason::kTableCut:
        return "the file ends inside symbol " + std::to_string(d.a) + " of the " +
               Plural(d.b, "symbol", "symbols") + " of the table";
      case DamageReason::kNameLength:
        return "symbol " + std::to_string(d.a) + ": a name length of " + std::to_string(d.b) +
               ", not 1 to " + std::to_string(format::kMaxStoredNameLength);
      case DamageReason::kNameWithoutZero:
        return "symbol " + std::to_string(d.a) + ": the name has no zero byte";
      case DamageReason::kValueCut:
        return "the file ends inside this record";
      case DamageReason::kPastTable:
        return "a record runs past the symbol table's position " + std::to_string(d.a);
      case DamageReason::kLengthPastTable:
        return std::string(brokenCode_ == format::kString ? "a string" : "a handle's bytes") +
               " of " + Plural(d.a, "byte", "bytes") + " runs past the symbol table's position " +
               std::to_string(tablePosition_);
      case DamageReason::kTextWithoutZero:
        return d.a == 0 ? "a string of length 0, without its zero byte"
                        : "a string without its zero byte";
      case DamageReason::kIndexOutsideTable:
        return "symbol index " + std::to_string(d.a) + ", beyond the " +
               Plural(d.b, "symbol", "symbols") + " of the table";
      case DamageReason::kTooDeep:
        return "a list nested deeper than " + valuetext::GroupedNumber(d.a) + " levels";
      case DamageReason::kValueEndsEarly:
        return "the value ends here, not at the symbol table's position " + std::to_string(d.b);
      case DamageReason::kUnreadable:
        return "the file cannot be read at byte " + std::to_string(d.a);
    }
    return "damaged";
  }

  // One field: its bytes in hex, 16 to a line, the meaning on the first;
  // a long field its first and last line only, the count between.
  void show(uint64_t offset, uint64_t size, uint32_t depth, const std::string& meaning) {
    // One row per field, with its whole size and uncut words, however many lines the same field
    // takes on the stream.
    if (rows_ != nullptr) rows_->push_back({offset, size, depth, meaning});
    if (out_ == nullptr) return;
    // Depths 0 and 1 have no indent and depth 3 has four spaces. It goes before the meaning alone,
    // so the hex column stays aligned.
    const std::string indent(2 * static_cast<size_t>(depth > 0 ? depth - 1 : 0), ' ');
    auto row = [&](uint64_t at, uint64_t count, const std::string& text) {
      // Enough for the largest 64-bit offset: a column of 21, two spaces and the closing zero make
      // 24.
      char start[32];
      std::snprintf(start, sizeof start, "%*llu  ", offsetWidth_,
                    static_cast<unsigned long long>(at));
      const std::vector<uint8_t> bytes = bytesAt(at, count);
      std::string hex =
          valuetext::HexText(bytes.data(), bytes.size(), valuetext::HexDigits::kUpper, " ");
      // A short last line is padded to the full hex column so that a meaning beside it starts in
      // the same place.
      hex.resize(3 * bytesPerLine_ - 1, ' ');
      std::string out = start + hex;
      if (!text.empty()) out += "  " + indent + text;
      while (!out.empty() && out.back() == ' ') out.pop_back();
      line(std::move(out));
    };
    if (!options_.full && size > kShortened) {
      row(offset, bytesPerLine_, meaning);
      // Cannot wrap: the size is above 32 and two lines hold 32 bytes at most. A field of 100
      // bytes at 16 a line shows 16, "... 68 bytes ..." and 16.
      const uint64_t between = size - 2 * bytesPerLine_;
      line(std::string(static_cast<size_t>(offsetWidth_) + 2, ' ') + "... " +
           Plural(between, "byte", "bytes") + " ...");
      row(offset + size - bytesPerLine_, bytesPerLine_, "");
      return;
    }
    // The test for done == 0 gives a field of no bytes its one line, meaning included. A field of
    // 20 bytes takes a line of 16 and a line of 4.
    for (uint64_t done = 0; done == 0 || done < size; done += bytesPerLine_) {
      row(offset + done, std::min<uint64_t>(bytesPerLine_, size - done), done == 0 ? meaning : "");
    }
  }

  void line(std::string text) {
    if (options_.width > 0) CutToWidth(text, options_.width);
    buffer_ += text;
    buffer_ += '\n';
    // Writes in blocks of about 64 KiB, so memory stays bounded however long the explanation is;
    // run writes the remainder.
    if (buffer_.size() >= (size_t{1} << 16)) flush();
  }

  void flush() {
    if (out_ == nullptr) return;
    out_->write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

  ByteSource& source_;
  // Held by reference, so the caller's options have to outlive the run.
  const ExplainOptions& options_;
  std::ostream* out_;
  std::vector<ExplainedField>* rows_;
  // The order of these three matters: members are initialized as declared, offsetWidth_ is
  // computed from size_ and bytesPerLine_ from offsetWidth_.
  uint64_t size_;
  int offsetWidth_;
  uint32_t bytesPerLine_;
  FileVerdict verdict_;
  std::string top_ = "nothing";
  uint32_t symbols_ = 0;
  uint32_t tablePosition_ = 0;
  uint32_t brokenCode_ = 0;
  uint32_t entries_ = 0;
  std::optional<WalkField> pending_;
  std::string pendingName_;  // the walk's name lives during its callback only
  std::optional<uint64_t> zeroAt_;
  std::optional<Collapse> collapse_;
  std::string buffer_;
};

}  // namespace

// A null out is allowed and gives the verdict without composing any line.
FileVerdict ExplainFile(ByteSource& source, const ExplainOptions& options, std::ostream* out) {
  return Explainer(source, options, out).run();
}

// Here the width option has no effect, since it shapes lines and not rows; full and depth work as
// they do for a stream.
FileExplanation ExplainBytes(std::string_view bytes, const ExplainOptions& options) {
  MemoryBytes source(bytes.data(), bytes.size());
  FileExplanation explanation;
  FileVerdict verdict = Explainer(source, options, nullptr, &explanation.fields).run();
  explanation.damage = std::move(verdict.damage);
  explanation.summary = std::move(verdict.summary);
  return explanation;
}

const char* RecordKindName(uint32_t code) { return NameOfKind(code); }

}  // namespace client
