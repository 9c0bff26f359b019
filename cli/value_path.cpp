/*
 * Parses a dotted path and uses it to find, replace, add or remove a part of a value. parsePath
 * makes the steps; valueAt follows them down one container at a time, while changedAt goes down by
 * recursion and builds new containers on the way back up. Both look for an entry with findEntry,
 * where 0 means that there is none, and word that failure with missing.
 */
#include "cli/value_path.h"

#include <charconv>

#include "cli/value_access.h"
#include "hostsim/value_text.h"
#include "hostsim/windows1252.h"

namespace cli {
namespace {

// With count equal to i this is the path of the container in which step i is sought: for
// window.size and a count of 1 it gives "window".
std::string pathUpTo(const std::vector<PathStep>& steps, size_t count) {
  std::string path;
  for (size_t i = 0; i < count; ++i) path += (i > 0 ? "." : "") + steps[i].shown;
  return path;
}

std::string stepName(const std::vector<PathStep>& steps, size_t i) {
  return "step " + std::to_string(i + 1) + " '" + steps[i].shown + "'";
}

// The position (from 1) of the entry the step names in the list, or 0.
int32_t findEntry(hostsim::Host& host, const HostValue& list, const PathStep& step) {
  const int32_t n = entryCount(host, list);
  // parsePath lets no position below 1 through, so the upper end is the one left to test.
  if (step.kind == PathStep::Kind::kPosition) return step.position <= n ? step.position : 0;
  if (typeOf(host, list) != kTypePropList) return 0;
  const std::string& bytes = step.bytes;
  HostSymbol symbol = 0;
  // Interning the name gives the host's own symbol for it, so the loop compares symbols and not
  // spellings.
  if (step.kind == PathStep::Kind::kName) host.values()->InternSymbol(bytes.c_str(), &symbol);
  // When a property occurs twice, the entry nearest the front is the one found.
  for (int32_t i = 1; i <= n; ++i) {
    HeldValue property(host);
    *property.slot() = propertyAt(host, list, i);
    const ValueType type = typeOf(host, property.get());
    if (step.kind == PathStep::Kind::kName && type == kTypeSymbol &&
        symbolOf(property.get()) == symbol) {
      return i;
    }
    if (step.kind == PathStep::Kind::kString && type == kTypeString &&
        host.stringOf(property.get()) == bytes) {
      return i;
    }
  }
  return 0;
}

// Called after findEntry gave 0 for step i. The tests go from the broadest reason to the
// narrowest: no list at all, a name used on a plain list, a position past the end, and last a
// property that is not there.
std::string missing(hostsim::Host& host, const HostValue& container,
                    const std::vector<PathStep>& steps, size_t i) {
  const ValueType type = typeOf(host, container);
  const std::string where = i == 0 ? "the value" : "'" + pathUpTo(steps, i) + "'";
  if (!isList(type))
    return stepName(steps, i) + ": " + where + " is no list: " + host.print(container);
  if (type == kTypeList && steps[i].kind != PathStep::Kind::kPosition) {
    return stepName(steps, i) + ": " + where +
           " is a list, whose entries have positions, not names";
  }
  if (steps[i].kind == PathStep::Kind::kPosition) {
    return stepName(steps, i) + ": " + where + " has " +
           std::to_string(entryCount(host, container)) + " entries";
  }
  const std::string property =
      steps[i].kind == PathStep::Kind::kName ? hostsim::symbolText(steps[i].bytes) : steps[i].shown;
  return stepName(steps, i) + ": " + where + " has no property " + property;
}

HostValue stepValue(hostsim::Host& host, const PathStep& step) {
  if (step.kind == PathStep::Kind::kName) return makeSymbol(host, step.bytes);
  return host.makeString(step.bytes);
}

// Rebuilds the container for step i with one entry changed. For a.2 the first call finds a and
// calls itself on that inner list; the second copies the list with entry 2 replaced, and the first
// then copies the outer list around the result. *changed is set on success and otherwise left
// alone.
bool change(hostsim::Host& host, const HostValue& container, const std::vector<PathStep>& steps,
            size_t i, const HostValue* entry, HostValue* changed, std::string* problem) {
  const ValueType type = typeOf(host, container);
  const int32_t at = isList(type) ? findEntry(host, container, steps[i]) : 0;
  const bool last = i + 1 == steps.size();
  // The count also decides where a plain list can grow: with three entries, a last step of 4 adds
  // an entry and a last step of 5 fails.
  const int32_t n = isList(type) ? entryCount(host, container) : 0;
  // Adding: a missing last step names a new property, or the next position.
  const bool adds = at == 0 && last && entry != nullptr && isList(type) &&
                    (steps[i].kind == PathStep::Kind::kPosition ? steps[i].position == n + 1
                                                                : type == kTypePropList);
  if (at == 0 && !adds) {
    *problem = missing(host, container, steps, i);
    return false;
  }
  HeldValue replacement(host);
  if (at != 0 && !last) {
    HeldValue inner(host);
    *inner.slot() = entryAt(host, container, at);
    // The inner part is built before this container is copied, so a step that fails further down
    // ends the work here without a copy.
    if (!change(host, inner.get(), steps, i + 1, entry, replacement.slot(), problem)) return false;
  }
  HeldValue copy(host);
  *copy.slot() = emptyLike(host, type);
  for (int32_t k = 1; k <= n; ++k) {
    HeldValue item(host), property(host);
    *item.slot() = entryAt(host, container, k);
    if (type == kTypePropList) *property.slot() = propertyAt(host, container, k);
    const HostValue* key = type == kTypePropList ? &property.get() : nullptr;
    // Three cases meet at the named entry: an inner step puts in the rebuilt part, the last step
    // puts in the new entry, and a null entry adds nothing, which removes the old one.
    if (k != at) {
      addEntry(host, copy.get(), key, item.get());
    } else if (!last) {
      addEntry(host, copy.get(), key, replacement.get());
    } else if (entry != nullptr) {
      addEntry(host, copy.get(), key, *entry);
    }
  }
  if (adds) {
    HeldValue key(host);
    if (type == kTypePropList) *key.slot() = stepValue(host, steps[i]);
    addEntry(host, copy.get(), type == kTypePropList ? &key.get() : nullptr, *entry);
  }
  *changed = copy.take();
  return true;
}

}  // namespace

// Each turn of the loop reads one step and the dot after it. An empty text fails as an empty step,
// and so does "a.", because the dot starts another turn with nothing left to read.
bool parsePath(std::string_view text, std::vector<PathStep>* steps, std::string* problem) {
  steps->clear();
  size_t pos = 0;
  for (;;) {
    PathStep step;
    const size_t start = pos;
    if (pos < text.size() && text[pos] == '"') {
      step.kind = PathStep::Kind::kString;
      for (++pos; pos < text.size() && text[pos] != '"'; ++pos) {
        // A backslash takes the next character as it stands, so a quoted step can hold a quote or
        // a backslash; no other escape has a meaning.
        if (text[pos] == '\\' && pos + 1 < text.size()) ++pos;
        step.text += text[pos];
      }
      if (pos >= text.size()) {
        *problem = "the quoted step from character " + std::to_string(start + 1) + " has no end";
        return false;
      }
      ++pos;
    } else {
      while (pos < text.size() && text[pos] != '.') step.text += text[pos++];
      if (step.text.empty()) {
        *problem = "an empty step at character " + std::to_string(start + 1);
        return false;
      }
      const char* end = step.text.data() + step.text.size();
      const auto [stop, error] = std::from_chars(step.text.data(), end, step.position);
      // A first digit decides that the step is a position, and then the whole step must be one:
      // "2x", "0" and "3000000000" are refused. "-1" does not begin with a digit and stays a name.
      if (step.text[0] >= '0' && step.text[0] <= '9') {
        if (error != std::errc() || stop != end || step.position < 1) {
          *problem = "step '" + step.text + "' is no position from 1 to 2147483647";
          return false;
        }
        step.kind = PathStep::Kind::kPosition;
      }
    }
    step.shown = std::string(text.substr(start, pos - start));
    std::string why;
    if (step.kind != PathStep::Kind::kPosition &&
        !hostsim::utf8ToWindows1252(step.text, &step.bytes, &why)) {
      *problem = "step '" + step.shown + "' cannot name a Lingo property: " + why;
      return false;
    }
    if (step.bytes.find('\0') != std::string::npos) {
      *problem = "step '" + step.shown + "' holds a zero byte, which no Lingo property holds";
      return false;
    }
    steps->push_back(std::move(step));
    if (pos == text.size()) return true;
    // An unquoted step ends at a dot or at the end of the text, so this is reached after a closing
    // quote, as in "a"b.
    if (text[pos] != '.') {
      *problem = "a '.' must follow the quoted step at character " + std::to_string(pos + 1);
      return false;
    }
    ++pos;
  }
}

bool valueAt(hostsim::Host& host, const HostValue& root, const std::vector<PathStep>& steps,
             HostValue* found, std::string* problem) {
  HeldValue current(host);
  for (size_t i = 0; i < steps.size(); ++i) {
    const HostValue& container = i == 0 ? root : current.get();
    const int32_t at = isList(typeOf(host, container)) ? findEntry(host, container, steps[i]) : 0;
    if (at == 0) {
      *problem = missing(host, container, steps, i);
      return false;
    }
    // The next entry is fetched before current is overwritten, because from the second step on
    // container refers to current.
    const HostValue next = entryAt(host, container, at);
    *current.slot() = next;
  }
  *found = current.take();
  return true;
}

// steps must hold at least one step, since change reads steps[0]; a parsePath that succeeds gives
// one or more.
bool changedAt(hostsim::Host& host, const HostValue& root, const std::vector<PathStep>& steps,
               const HostValue* entry, HostValue* changed, std::string* problem) {
  return change(host, root, steps, 0, entry, changed, problem);
}

}  // namespace cli
