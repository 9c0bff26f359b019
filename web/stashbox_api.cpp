// The WebAssembly side of the JavaScript API (web/stashbox.mjs): a host
// like the command, on the reference host, with the module linked in and
// entered through its exports and Call (cli::Session). Files live in
// emscripten's in-memory file system for the length of one call.
//
// Every function answers a plain object; stashbox.mjs turns a failure
// into a thrown Error. Large answers travel packed (the explainer's rows
// as numbers in one array and their meanings in one text), since every
// property set across the boundary costs a call into JavaScript.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/file_explainer.h"
#include "cli/json_value.h"
#include "cli/lingo_call.h"
#include "cli/session.h"
#include "cli/value_forms.h"
#include "hostsim/save_limits.h"
#include "hostsim/loader/module_loader.h"
#include "hostsim/parse_error.h"
#include "persist/file_walker.h"

namespace {

using cli::HeldArguments;
using cli::HeldValue;
using emscripten::val;

constexpr const char* kFile = "/tmp/stashbox-api.sbx";

val failure(const std::string& code, const std::string& message) {
  val out = val::object();
  out.set("ok", false);
  out.set("code", code);
  out.set("message", message);
  return out;
}

val failure(int32_t code, const std::string& message) {
  val out = val::object();
  out.set("ok", false);
  out.set("code", code);
  out.set("message", message);
  return out;
}

val success() {
  val out = val::object();
  out.set("ok", true);
  return out;
}

bool writeFile(const std::string& bytes) {
  std::ofstream file(kFile, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

std::string readFile() {
  std::ifstream file(kFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class DamageOnly final : public WalkObserver {
 public:
  void OnField(const WalkField& /*field*/) override {}
  void OnDamage(const WalkDamage& damage) override { damage_ = damage; }
  std::optional<WalkDamage> damage_;
};

std::optional<WalkDamage> walkDamage(const std::string& bytes) {
  MemoryBytes source(bytes.data(), bytes.size());
  DamageOnly observer;
  WalkFile(source, observer);
  return observer.damage_;
}

class Stashbox {
 public:
  Stashbox() { problem_ = session_.open(loader::moduleFileName()).message; }

  // Empty when the module is loaded and set up.
  std::string problem() const { return problem_; }

  val load(const std::string& bytes) {
    if (!writeFile(bytes)) return failure("io", "cannot write the file into memory");
    HeldArguments args(host());
    args.add(host().makeString(kFile));
    hostsim::LingoResult result(host());
    const std::string fault = session_.call("loadPropsFromDisk", args.span(), &result).message;
    std::remove(kFile);
    if (!fault.empty()) return failure("module", fault);
    if (result.failed()) {
      const int32_t code = *result.failureCode;
      val out = failure(code, messageText(code));
      // Where the damage lies, when the file walker finds the module's
      // code in the bytes alone (a host's refusal has no place), and what
      // lies there in the explainer's words.
      const std::optional<WalkDamage> damage = walkDamage(bytes);
      if (damage && damage->code.value() == code) {
        out.set("offset", static_cast<double>(damage->offset));
        const cli::FileExplanation explanation = cli::explainBytes(bytes);
        if (explanation.damage && explanation.damage->offset == damage->offset) {
          out.set("what", explanation.damage->what);
        }
      }
      return out;
    }
    std::ostringstream json;
    cli::printValue(host(), result.value.get(), {.json = true}, json);
    val out = success();
    out.set("json", json.str());
    return out;
  }

  val save(const std::string& jsonText) {
    HeldValue value(host());
    if (val problem = fromJson(jsonText, value.slot()); !problem.isNull()) return problem;
    std::remove(kFile);
    HeldValue name(host());
    *name.slot() = host().makeString(kFile);
    // The value stays held here: a refusal names the limit it breaks.
    const HostValue args[] = {name.get(), value.get()};
    hostsim::LingoResult result(host());
    const std::string fault = session_.call("savePropsToDisk", args, &result).message;
    if (!fault.empty()) return failure("module", fault);
    if (result.failed()) {
      const int32_t code = *result.failureCode;
      val out = failure(code, messageText(code));
      const std::string limit = hostsim::BrokenSaveLimit(host(), value.get()).value_or("");
      if (!limit.empty()) out.set("limit", limit);
      std::remove(kFile);
      return out;
    }
    const std::string bytes = readFile();
    std::remove(kFile);
    val out = success();
    out.set("bytes", val(emscripten::typed_memory_view(bytes.size(),
                                                       reinterpret_cast<const uint8_t*>(bytes.data())))
                         .call<val>("slice"));
    return out;
  }

  val explain(const std::string& bytes) {
    const cli::FileExplanation explanation = cli::explainBytes(bytes);
    std::vector<uint32_t> numbers;
    numbers.reserve(explanation.fields.size() * 3);
    std::string meanings;
    for (const cli::ExplainedField& field : explanation.fields) {
      numbers.push_back(static_cast<uint32_t>(field.offset));
      numbers.push_back(static_cast<uint32_t>(field.size));
      numbers.push_back(field.depth);
      meanings += field.meaning;
      meanings += '\n';
    }
    val out = success();
    out.set("numbers", val(emscripten::typed_memory_view(numbers.size(), numbers.data()))
                           .call<val>("slice"));
    out.set("meanings", meanings);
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
    const std::string text = messageText(code);
    val out = success();
    out.set("message", text);
    return out;
  }

  // Value text (UTF-8) as the lossless JSON, and back.
  val valueTextToJson(const std::string& text) {
    HeldValue value(host());
    try {
      *value.slot() = host().parse(text, hostsim::ZeroBytes::kRefused);
    } catch (const hostsim::ParseError& e) {
      val out = failure("value-text", e.what());
      out.set("column", static_cast<uint32_t>(e.column()));
      return out;
    }
    val out = success();
    out.set("json", cli::jsonText(host(), value.get()));
    return out;
  }

  val jsonToValueText(const std::string& jsonText) {
    HeldValue value(host());
    if (val problem = fromJson(jsonText, value.slot()); !problem.isNull()) return problem;
    val out = success();
    out.set("text", host().print(value.get()));
    return out;
  }

 private:
  hostsim::Host& host() { return session_.host(); }

  // Null on success.
  val fromJson(const std::string& jsonText, HostValue* value) {
    std::string problem;
    if (!cli::jsonToValue(host(), jsonText, value, &problem)) {
      return failure("json", "the JSON makes no Lingo value: " + problem);
    }
    return val::null();
  }

  std::string messageText(int32_t code) {
    HeldArguments args(host());
    HostValue number;
    host().values()->MakeIntegerValue(code, &number);
    args.add(number);
    hostsim::HeldValue result(host());
    std::ostringstream ignored;
    if (!cli::runCall(session_, "stashBoxGetError", args, result, ignored)) return {};
    return cli::stringResult(host(), result.get()).value_or("");
  }

  cli::Session session_;
  std::string problem_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(stashbox) {
  emscripten::class_<Stashbox>("Stashbox")
      .constructor<>()
      .function("problem", &Stashbox::problem)
      .function("load", &Stashbox::load)
      .function("save", &Stashbox::save)
      .function("explain", &Stashbox::explain)
      .function("message", &Stashbox::message)
      .function("valueTextToJson", &Stashbox::valueTextToJson)
      .function("jsonToValueText", &Stashbox::jsonToValueText);
}
