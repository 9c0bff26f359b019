// The WebAssembly side of the JavaScript API (web/stashbox.mjs): a host
// like the command, on the reference host, with the module linked in and
// entered through its exports and Call by the client layer's calls
// (client::ModuleCalls), on the lean host (the strict host's marker bytes
// and moving handles are for tests). Files live in emscripten's in-memory
// file system for the length of one call, and each call that saves or
// loads one runs on a session of its own, so that no file's symbols are
// left in the host for the next.
//
// Every function answers a plain object; stashbox.mjs turns a failure
// into a thrown Error. Large answers travel packed (the explainer's rows
// as numbers in one array and their meanings in one text), since every
// property set across the boundary costs a call into JavaScript.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/forms/diff_lines.h"
#include "client/forms/json_value.h"
#include "client/forms/limit_text.h"
#include "client/forms/value_diff.h"
#include "client/forms/value_forms.h"
#include "client/inspect/file_explainer.h"
#include "client/session/lingo_values.h"
#include "client/session/module_calls.h"
#include "hostsim/host.h"
#include "hostsim/loader/module_loader.h"
#include "persist/file_walker.h"
#include "persist/text_conversion.h"
#include "valuetext/parse_error.h"
#include "valuetext/windows1252.h"

namespace {

using client::HeldArguments;
using client::HeldValue;
using emscripten::val;

val failure(const std::string& code, const std::string& message, std::string_view kind) {
  val out = val::object();
  out.set("ok", false);
  out.set("code", code);
  out.set("kind", std::string(kind));
  out.set("message", message);
  return out;
}

// The API's form of a call's outcome that is not success, made here once:
// `code` the module's result code (a number), or "module" when the module
// could not be used and "io" when the memory file system refused; `kind`
// the outcome's kind; `offset` and `what` where a file's damage lies,
// `limit` the format's limit that a refused value breaks.
val failure(const client::Outcome& outcome) {
  using Kind = client::Outcome::Kind;
  const std::string_view kind = client::KindName(outcome.kind);
  if (outcome.kind == Kind::kModuleFault) return failure("module", outcome.fault, kind);
  if (outcome.kind == Kind::kSystemFailure) {
    return failure("io", "cannot " + outcome.system.operation + " the file in memory", kind);
  }
  val out = val::object();
  out.set("ok", false);
  out.set("code", outcome.code);
  out.set("kind", std::string(kind));
  out.set("message", outcome.message);
  if (outcome.kind == Kind::kDamaged) {
    out.set("offset", static_cast<double>(outcome.damageOffset.value_or(0)));
    out.set("what", outcome.damage);
  }
  if (outcome.kind == Kind::kLimitBroken) out.set("limit", client::LimitText(outcome.limit));
  return out;
}

val success() {
  val out = val::object();
  out.set("ok", true);
  return out;
}

// Each field of the walk as a row of the explainer, and whether it is one
// of the value's records: those stand in the order of the value's parts,
// which the page maps to its tree.
class FieldRows final : public WalkObserver {
 public:
  struct Row {
    uint64_t offset;
    uint64_t size;
    uint32_t depth;
    bool record;
    uint32_t code;  // a record's type code
  };
  void OnField(const WalkField& field) override {
    if (field.kind == FieldKind::kAfterZero && !rows.empty()) {
      // The explainer shows a text's record up to here, these bytes apart.
      Row& text = rows.back();
      text.size = field.offset - text.offset;
      rows.push_back({field.offset, field.size, text.depth, false, 0});
      return;
    }
    const bool record = field.kind == FieldKind::kRecord;
    rows.push_back({field.offset, field.size, record ? field.depth : 0, record, field.code});
  }
  void OnDamage(const WalkDamage& /*damage*/) override {}
  std::vector<Row> rows;
};

// Where a problem lies in a text: the byte (from 0), and its line and its
// column in characters (from 1).
void SetPlace(val& out, const std::string& text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t line = 1;
  size_t column = 1;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;  // a UTF-8 sequence's first byte
    }
  }
  out.set("offset", static_cast<double>(offset));
  out.set("line", static_cast<double>(line));
  out.set("column", static_cast<double>(column));
}

// The byte of a text at which its Nth character (from 1) begins.
size_t ByteOfColumn(const std::string& text, size_t column) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++characters == column) return i;
  }
  return text.size();
}

// The character the module reads each byte of a file's text as, in the
// order of the bytes' values: 256 characters of UTF-8.
std::string ByteText() {
  std::string out;
  for (unsigned value = 0; value < 256; ++value) {
    char byte = static_cast<char>(value);
    ConvertText(&byte, 1, kMacToWindows);
    const char32_t c = valuetext::Windows1252ToUnicode(static_cast<uint8_t>(byte));
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      out += '.';
    } else {
      valuetext::AppendUtf8(out, c);
    }
  }
  return out;
}

class Stashbox {
 public:
  Stashbox() {
    std::string text;
    if (const client::Outcome asked = calls_.Message(0, &text); !asked.ok()) problem_ = asked.fault;
  }

  // Empty when the module is loaded and set up.
  std::string problem() const { return problem_; }

  val load(const std::string& bytes) {
    client::ModuleCalls calls(loader::ModuleFileName());
    HeldValue value(calls.host());
    if (const client::Outcome loaded = calls.LoadBytes(bytes, value); !loaded.ok()) {
      return failure(loaded);
    }
    std::ostringstream json;
    client::PrintValue(calls.host(), value.get(), {.json = true}, json);
    val out = success();
    out.set("json", json.str());
    return out;
  }

  // What changed from one file's value to another's, as `stashbox diff A
  // B` finds it: each file loaded on a session of its own, so that each
  // keeps its own spelling of a symbol. The differences travel as one
  // JSON text.
  val diff(const std::string& firstBytes, const std::string& secondBytes) {
    client::ModuleCalls first(loader::ModuleFileName()), second(loader::ModuleFileName());
    HeldValue a(first.host()), b(second.host());
    if (const client::Outcome loaded = first.LoadBytes(firstBytes, a); !loaded.ok()) {
      val problem = failure(loaded);
      problem.set("side", std::string("first"));
      return problem;
    }
    if (const client::Outcome loaded = second.LoadBytes(secondBytes, b); !loaded.ok()) {
      val problem = failure(loaded);
      problem.set("side", std::string("second"));
      return problem;
    }
    // Both forms of each value at once: JSON text holds no line end.
    const client::ValueWriter write = [](hostsim::Host& host, const HostValue& value) {
      return client::JsonText(host, value) + '\n' + host.print(value);
    };
    const std::vector<client::ValueDifference> differences =
        client::DiffValues({first.host(), a.get()}, {second.host(), b.get()}, write);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (client::ValueDifference d : differences) {
      nlohmann::ordered_json entry = {{"change", client::DifferenceKindName(d.kind)},
                                      {"path", d.path}};
      if (d.kind == client::ValueDifference::Kind::kByPosition) {
        entry["entries"] = {std::stoll(d.before), std::stoll(d.after)};
      } else {
        const auto split = [](std::string& packed, nlohmann::ordered_json& entry, const char* text,
                              const char* json) {
          if (packed.empty()) return;
          const size_t end = packed.find('\n');
          entry[json] = packed.substr(0, end);
          packed.erase(0, end + 1);
          entry[text] = packed;
        };
        split(d.before, entry, "before", "beforeJson");
        split(d.after, entry, "after", "afterJson");
        if (d.firstDifference > 0) {
          entry["at"] = d.firstDifference;
          entry["lengths"] = {d.beforeLength, d.afterLength};
        }
      }
      entry["line"] = client::DifferenceLine(d);
      list.push_back(std::move(entry));
    }
    val out = success();
    out.set("differences", list.dump());
    return out;
  }

  val save(const std::string& jsonText) {
    client::ModuleCalls calls(loader::ModuleFileName());
    hostsim::Host& host = calls.host();
    HeldValue value(host);
    if (val problem = fromJson(host, jsonText, value.slot()); !problem.isNull()) return problem;
    std::string bytes;
    if (const client::Outcome saved = calls.SaveBytes(value.get(), &bytes); !saved.ok()) {
      return failure(saved);
    }
    val out = success();
    out.set("bytes", val(emscripten::typed_memory_view(
                             bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data())))
                         .call<val>("slice"));
    return out;
  }

  // The explainer's rows, each record with its kind's name, and how the
  // module reads each byte of a text: Mac Roman into the host's
  // Windows-1252, shown as its character (a dot for a control character).
  val explain(const std::string& bytes) {
    const client::FileExplanation explanation = client::ExplainBytes(bytes);
    std::unordered_map<uint64_t, const std::string*> meanings;
    for (const client::ExplainedField& field : explanation.fields) {
      meanings.emplace(field.offset, &field.meaning);
    }
    MemoryBytes source(bytes.data(), bytes.size());
    FieldRows fields;
    WalkFile(source, fields);
    std::vector<double> numbers;  // offset, size, depth, record: doubles hold 53 bits
    numbers.reserve(fields.rows.size() * 4);
    std::string meaningText;
    std::string kindText;
    for (const FieldRows::Row& row : fields.rows) {
      numbers.insert(numbers.end(), {static_cast<double>(row.offset), static_cast<double>(row.size),
                                     static_cast<double>(row.depth), row.record ? 1.0 : 0.0});
      const auto found = meanings.find(row.offset);
      if (found != meanings.end()) meaningText += *found->second;
      meaningText += '\n';
      if (row.record) kindText += client::RecordKindName(row.code);
      kindText += '\n';
    }
    val out = success();
    out.set("numbers",
            val(emscripten::typed_memory_view(numbers.size(), numbers.data())).call<val>("slice"));
    out.set("meanings", meaningText);
    out.set("kinds", kindText);
    out.set("byteText", ByteText());
    out.set("summary", explanation.summary);
    if (explanation.damage) {
      val damage = val::object();
      damage.set("offset", static_cast<double>(explanation.damage->offset));
      damage.set("code", explanation.damage->code);
      damage.set("what", explanation.damage->what);
      out.set("damage", damage);
    }
    return out;
  }

  val message(int32_t code) {
    std::string text;
    if (const client::Outcome asked = calls_.Message(code, &text); !asked.ok()) {
      return failure(asked);
    }
    val out = success();
    out.set("message", text);
    return out;
  }

  // Value text (UTF-8) as the lossless JSON, and back, each on a host of
  // its own, so that no earlier call's spelling of a symbol carries over.
  val valueTextToJson(const std::string& text) {
    hostsim::Host host(hostsim::HostMode::kLean);
    HeldValue value(host);
    try {
      *value.slot() = host.parse(text, valuetext::ZeroBytes::kRefused);
    } catch (const valuetext::ParseError& e) {
      val out = failure("value-text", e.what(), client::KindName(client::Outcome::Kind::kBadInput));
      SetPlace(out, text, ByteOfColumn(text, e.column()));
      return out;
    }
    val out = success();
    out.set("json", client::JsonText(host, value.get()));
    return out;
  }

  val jsonToValueText(const std::string& jsonText) {
    hostsim::Host host(hostsim::HostMode::kLean);
    HeldValue value(host);
    if (val problem = fromJson(host, jsonText, value.slot()); !problem.isNull()) return problem;
    val out = success();
    out.set("text", host.print(value.get()));
    return out;
  }

 private:
  // Null on success.
  static val fromJson(hostsim::Host& host, const std::string& jsonText, HostValue* value) {
    client::JsonProblem problem;
    if (client::JsonToValue(host, jsonText, value, &problem)) return val::null();
    if (!problem.offset) {
      val out = failure("json",
                        "the JSON makes no Lingo value: at " + problem.where + ": " + problem.what,
                        client::KindName(client::Outcome::Kind::kBadInput));
      out.set("pointer", problem.where);
      return out;
    }
    val out = failure("json", "the JSON makes no Lingo value: " + problem.what,
                      client::KindName(client::Outcome::Kind::kBadInput));
    SetPlace(out, jsonText, *problem.offset);
    return out;
  }

  client::ModuleCalls calls_{loader::ModuleFileName()};
  std::string problem_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(stashbox) {
  emscripten::class_<Stashbox>("Stashbox")
      .constructor<>()
      .function("problem", &Stashbox::problem)
      .function("load", &Stashbox::load)
      .function("save", &Stashbox::save)
      .function("diff", &Stashbox::diff)
      .function("explain", &Stashbox::explain)
      .function("message", &Stashbox::message)
      .function("valueTextToJson", &Stashbox::valueTextToJson)
      .function("jsonToValueText", &Stashbox::jsonToValueText);
}
