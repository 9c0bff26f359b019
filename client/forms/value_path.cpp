/*
 * Turns a dotted path into typed steps and uses them to read a value out of nested lists or to
 * build a changed copy. ParsePath comes first, and its steps drive ValueAt and ChangedAt. Both
 * look a step up with FindEntry, where 0 means no entry, and word a failed lookup with Missing.
 * For a change, Change::At goes down to the last step and then rebuilds each container on the way
 * back up, so root itself is not written to.
 */
#include "client/forms/value_path.h"

#include <charconv>

#include "client/forms/value_access.h"
#include "valuetext/parse_error.h"
#include "valuetext/value_text.h"
#include "valuetext/windows1252.h"

namespace client {
namespace {

using Kind = PathStep::Kind;

// The first `count` steps as they were written. With count i it names the container in which step
// i is looked up.
std::string PathUpTo(const std::vector<PathStep>& steps, size_t count) {
  std::string path;
  for (size_t i = 0; i < count; ++i) path += (i > 0 ? "." : "") + steps[i].shown;
  return path;
}

std::string StepName(const std::vector<PathStep>& steps, size_t i) {
  return "step " + std::to_string(i + 1) + " '" + steps[i].shown + "'";
}

// The entry a position names among n entries, from 1; 0 when there is none.
int32_t EntryOfPosition(int32_t position, int32_t n) {
  // The position must not be 0, which would give n + 1 below; ParsePosition turns it away.
  if (position > 0) return position <= n ? position : 0;
  // Among 3 entries, -1 gives 3, -3 gives 1 and -4 gives 0, which is none. The sum is taken in 64
  // bits, so the lowest int32 position cannot overflow it.
  const int64_t fromStart = int64_t{n} + 1 + position;  // -1 is the last
  return fromStart >= 1 ? static_cast<int32_t>(fromStart) : 0;
}

// The property value a step names, holding one reference.
HostValue StepValue(hostsim::Host& host, const PathStep& step) {
  if (step.kind == Kind::kName) return MakeSymbol(host, step.bytes);
  // ParsePath has already parsed this text once under the same rule for zero bytes, so a bad key
  // is reported there.
  if (step.kind == Kind::kKey) return host.parse(step.text, valuetext::ZeroBytes::kRefused);
  return host.makeString(step.bytes);
}

// The position (from 1) of the entry the step names in the list, or 0.
int32_t FindEntry(hostsim::Host& host, const HostValue& list, const PathStep& step) {
  const int32_t n = EntryCount(host, list);
  if (step.kind == Kind::kPosition) return EntryOfPosition(step.position, n);
  // A plain list has only positions, so a name or key finds nothing in it.
  if (TypeOf(host, list) != kTypePropList) return 0;
  // Symbols are one symbol in any case, so equal values match as Lingo
  // matches properties; strings match exactly.
  HeldValue wanted(host);
  *wanted.slot() = StepValue(host, step);
  for (int32_t i = 1; i <= n; ++i) {
    HeldValue property(host);
    *property.slot() = PropertyAt(host, list, i);
    // The first equal property wins; later ones with the same key are reached by position.
    if (host.equal(property.get(), wanted.get())) return i;
  }
  return 0;
}

// Words why step i finds nothing in its container. The type is tested first, because a count or a
// property means something only for a list.
std::string Missing(hostsim::Host& host, const HostValue& container,
                    const std::vector<PathStep>& steps, size_t i) {
  const ValueType type = TypeOf(host, container);
  const std::string where = i == 0 ? "the value" : "'" + PathUpTo(steps, i) + "'";
  if (!IsList(type))
    return StepName(steps, i) + ": " + where + " is no list: " + host.print(container);
  if (type == kTypeList && steps[i].kind != Kind::kPosition) {
    return StepName(steps, i) + ": " + where +
           " is a list, whose entries have positions, not names";
  }
  if (steps[i].kind == Kind::kPosition) {
    return StepName(steps, i) + ": " + where + " has " +
           std::to_string(EntryCount(host, container)) + " entries";
  }
  const std::string property =
      steps[i].kind == Kind::kName ? valuetext::SymbolText(steps[i].bytes) : steps[i].shown;
  return StepName(steps, i) + ": " + where + " has no property " + property;
}

// Where an insert puts the entry among n: before this position, from 1 to
// n + 1; 0 when the step names no such place.
int32_t InsertPosition(const PathStep& step, int32_t n) {
  // Among 3 entries, 4 appends and -1 puts the new entry before the last one, at 3. An empty list
  // takes 1 but not -1. The sum is 64-bit, since n + 1 could overflow int32.
  if (step.position > 0) return step.position <= int64_t{n} + 1 ? step.position : 0;
  return EntryOfPosition(step.position, n);
}

// What each level of the recursion in At shares. It refers to the caller's objects, so it lives
// only as long as the call to ChangedAt. `entry` may be null for kRemove, which does not read it.
struct Change {
  hostsim::Host& host;
  const std::vector<PathStep>& steps;
  PathChange how;
  const HostValue* entry;
  std::string* problem;

  // Returns false so that a caller can set the problem and leave in one statement.
  bool Fail(std::string text) {
    *problem = std::move(text);
    return false;
  }

  // The place of the last step: the entry it names, or where a new one goes.
  struct Place {
    int32_t at = 0;      // the entry the step names, or 0
    int32_t before = 0;  // a new entry goes before this position, or 0
    bool replaces = false;
  };

  // Works out what the change does to the last container, without touching it. An insert sets
  // `before`; a set or a remove of an existing entry sets `at`; a set that adds sets `before` to
  // the end.
  bool LastPlace(const HostValue& container, size_t i, Place* place) {
    const ValueType type = TypeOf(host, container);
    const PathStep& step = steps[i];
    const int32_t n = IsList(type) ? EntryCount(host, container) : 0;
    if (how == PathChange::kInsert) {
      if (type == kTypePropList) {
        return Fail(StepName(steps, i) + ": " +
                    (i == 0 ? std::string("the value") : "'" + PathUpTo(steps, i) + "'") +
                    " is a property list: insert puts entries into a list; set adds a property");
      }
      if (type == kTypeList && step.kind == Kind::kPosition) {
        place->before = InsertPosition(step, n);
        if (place->before != 0) return true;
      }
      return Fail(Missing(host, container, steps, i));
    }
    // A value that is no list has no entry to find, and the zero leads to Missing below.
    place->at = IsList(type) ? FindEntry(host, container, step) : 0;
    place->replaces = place->at != 0;
    if (place->at != 0) return true;
    // Adding: a missing last step names a new property, or the next position.
    const bool adds =
        how == PathChange::kSet && IsList(type) &&
        (step.kind == Kind::kPosition ? step.position == int64_t{n} + 1 : type == kTypePropList);
    // A remove always fails here when its entry is missing, since only kSet may add.
    if (!adds) return Fail(Missing(host, container, steps, i));
    // One past the last entry, which the loop in At reaches on its final round.
    place->before = n + 1;
    return true;
  }

  // Builds the changed copy of the container in which step i is looked up. The recursion for the
  // inner value runs before the copy is begun, so a step that fails deeper down leaves `changed`
  // unset at every level.
  bool At(const HostValue& container, size_t i, HostValue* changed) {
    const ValueType type = TypeOf(host, container);
    const bool last = i + 1 == steps.size();
    const int32_t n = IsList(type) ? EntryCount(host, container) : 0;
    Place place;
    HeldValue replacement(host);
    if (last) {
      if (!LastPlace(container, i, &place)) return false;
    } else {
      place.at = IsList(type) ? FindEntry(host, container, steps[i]) : 0;
      if (place.at == 0) return Fail(Missing(host, container, steps, i));
      HeldValue inner(host);
      *inner.slot() = EntryAt(host, container, place.at);
      if (!At(inner.get(), i + 1, replacement.slot())) return false;
    }
    HeldValue copy(host);
    *copy.slot() = EmptyLike(host, type);
    const bool propList = type == kTypePropList;
    // Runs one past the last entry so that a new one can go at the end. With 3 entries and
    // `before` 2, the new entry is added when k is 2, just ahead of the old second; with `before`
    // 4 it is added on the last round, which then breaks off. A `before` of 0 never matches.
    for (int32_t k = 1; k <= n + 1; ++k) {
      if (k == place.before) {
        HeldValue key(host);
        if (propList) *key.slot() = StepValue(host, steps[i]);
        AddEntry(host, copy.get(), propList ? &key.get() : nullptr, *entry);
      }
      if (k > n) break;
      HeldValue item(host), property(host);
      *item.slot() = EntryAt(host, container, k);
      if (propList) *property.slot() = PropertyAt(host, container, k);
      const HostValue* key = propList ? &property.get() : nullptr;
      if (k != place.at) {
        AddEntry(host, copy.get(), key, item.get());
      } else if (!last) {
        // The container keeps its entry's place and property, and only the value is exchanged for
        // the rebuilt one.
        AddEntry(host, copy.get(), key, replacement.get());
      } else if (how == PathChange::kSet) {
        // A remove matches none of these branches, so the entry at `at` is left out of the copy.
        AddEntry(host, copy.get(), key, *entry);
      }
    }
    *changed = copy.take();
    return true;
  }
};

// The whole text must be one number that fits int32: `2x` leaves characters over, and a number out
// of range is an error of from_chars.
bool ParsePosition(const std::string& text, int32_t* position) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, *position);
  return error == std::errc() && stop == end && *position != 0;
}

// A step that begins like a number is held to be one, so `2x` is refused instead of being taken
// for a name, while `-a` is still a name.
bool StartsPosition(const std::string& text) {
  const size_t digit = !text.empty() && text[0] == '-' ? 1 : 0;
  return text.size() > digit && text[digit] >= '0' && text[digit] <= '9';
}

// The end of a bracketed step that begins at `start`: brackets nest, and
// brackets or dots inside quoted strings do not count. npos when it has no
// end.
size_t BracketEnd(std::string_view text, size_t start) {
  // The character at `start` is the opening bracket and raises the depth to 1, so 0 is reached
  // again only at its partner. For ["a]"].x the quoted bracket is passed over and the result is 6,
  // the index of the dot.
  int depth = 0;
  bool quoted = false;
  for (size_t pos = start; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (quoted) {
      if (c == '\\')
        ++pos;
      else if (c == '"')
        quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']' && --depth == 0) {
      return pos + 1;
    }
  }
  return std::string_view::npos;
}

}  // namespace

// Each round reads one step and then needs the end of the text or a dot. On failure `steps` may
// still hold the steps read before the bad one.
bool ParsePath(hostsim::Host& host, std::string_view text, std::vector<PathStep>* steps,
               std::string* problem) {
  steps->clear();
  size_t pos = 0;
  for (;;) {
    PathStep step;
    const size_t start = pos;
    const char* closing = "quoted";
    if (pos < text.size() && text[pos] == '"') {
      step.kind = Kind::kString;
      for (++pos; pos < text.size() && text[pos] != '"'; ++pos) {
        // A backslash takes the next character as it stands, so an escaped quote does not end the
        // step.
        if (text[pos] == '\\' && pos + 1 < text.size()) ++pos;
        step.text += text[pos];
      }
      if (pos >= text.size()) {
        *problem = "the quoted step from character " + std::to_string(start + 1) + " has no end";
        return false;
      }
      ++pos;
    } else if (pos < text.size() && text[pos] == '[') {
      closing = "bracketed";
      step.kind = Kind::kKey;
      pos = BracketEnd(text, start);
      if (pos == std::string_view::npos) {
        *problem = "the bracketed step from character " + std::to_string(start + 1) + " has no end";
        return false;
      }
      // Leaves out both brackets: for [7] the span is 3 characters long and 1 is kept.
      step.text = std::string(text.substr(start + 1, pos - start - 2));
      try {
        // Parsed only to find errors while the path is read; the value is released at once and
        // StepValue makes it anew.
        host.release(host.parse(step.text, valuetext::ZeroBytes::kRefused));
      } catch (const valuetext::ParseError& e) {
        *problem = "step '" + std::string(text.substr(start, pos - start)) +
                   "' holds no value text: " + e.what();
        return false;
      }
    } else {
      while (pos < text.size() && text[pos] != '.') step.text += text[pos++];
      // An empty path, two dots in a row and a dot at the end all come here, the last because the
      // loop goes round again after the dot.
      if (step.text.empty()) {
        *problem = "an empty step at character " + std::to_string(start + 1);
        return false;
      }
      if (StartsPosition(step.text)) {
        if (!ParsePosition(step.text, &step.position)) {
          *problem = "step '" + step.text +
                     "' is no position from 1 to 2147483647 (or from -1, the last, to "
                     "-2147483648)";
          return false;
        }
        step.kind = Kind::kPosition;
      }
    }
    step.shown = std::string(text.substr(start, pos - start));
    std::string why;
    // Position and key steps leave `bytes` empty, as they are not matched by it.
    if ((step.kind == Kind::kName || step.kind == Kind::kString) &&
        !valuetext::Utf8ToWindows1252(step.text, &step.bytes, &why)) {
      *problem = "step '" + step.shown + "' cannot name a Lingo property: " + why;
      return false;
    }
    if (step.bytes.find('\0') != std::string::npos) {
      *problem = "step '" + step.shown + "' holds a zero byte, which no Lingo property holds";
      return false;
    }
    steps->push_back(std::move(step));
    if (pos == text.size()) return true;
    // An unquoted step stops only at a dot or the end, so this concerns text straight after a
    // closing quote or bracket, as in "a"b.
    if (text[pos] != '.') {
      *problem = std::string("a '.' must follow the ") + closing + " step at character " +
                 std::to_string(pos + 1);
      return false;
    }
    ++pos;
  }
}

bool ValueAt(hostsim::Host& host, const HostValue& root, const std::vector<PathStep>& steps,
             HostValue* found, std::string* problem) {
  HeldValue current(host);
  for (size_t i = 0; i < steps.size(); ++i) {
    const HostValue& container = i == 0 ? root : current.get();
    const int32_t at = IsList(TypeOf(host, container)) ? FindEntry(host, container, steps[i]) : 0;
    if (at == 0) {
      *problem = Missing(host, container, steps, i);
      return false;
    }
    // Read into a local first, because from the second step on `container` refers to `current`,
    // which is overwritten next.
    const HostValue next = EntryAt(host, container, at);
    *current.slot() = next;
  }
  *found = current.take();
  return true;
}

// Needs at least one step, since At reads steps[0] without a test; a path that ParsePath accepts
// has one.
bool ChangedAt(hostsim::Host& host, const HostValue& root, const std::vector<PathStep>& steps,
               PathChange how, const HostValue* entry, HostValue* changed, std::string* problem) {
  Change change{host, steps, how, entry, problem};
  return change.At(root, 0, changed);
}

}  // namespace client
