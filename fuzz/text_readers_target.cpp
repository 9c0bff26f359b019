/*
 * Feeds fuzz input as text to the value-text, JSON and path readers and aborts when a result
 * breaks a rule. Value text and JSON share one scheme: read the input, print the value, read that
 * print and print again; input that the first read refuses is no finding. Paths have no printed
 * form here, so they only drive lookups and changes on a fixed value. Everything runs on one host
 * made at first use, and each entry point checks its ledger last, once the values in its inner
 * blocks are destroyed.
 */
#include "fuzz/text_readers_target.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "client/forms/json_value.h"
#include "client/forms/plain_json.h"
#include "client/forms/value_path.h"
#include "hostsim/host.h"
#include "hostsim/values/held_value.h"
#include "persist/saved_value_format.h"
#include "valuetext/parse_error.h"

namespace fuzz {
namespace {

hostsim::Host& TheHost() {
  // Never destroyed: libFuzzer may end the process from any thread.
  static hostsim::Host* host = [] {
    auto* made = new hostsim::Host(hostsim::HostMode::kStrict);
    made->log().enable(false);
    // Marked once for the run, so each later check compares against the state of the freshly made
    // host, not against the input before.
    made->ledger().markBaseline();
    return made;
  }();
  return *host;
}

[[noreturn]] void Finding(const char* what, std::string_view input, const std::string& more) {
  // The precision bounds the print, since the input has no terminating zero; a zero byte inside
  // the input still cuts it short here.
  std::fprintf(stderr, "%s\ninput: %.*s\n%s\n", what, static_cast<int>(input.size()), input.data(),
               more.c_str());
  std::abort();
}

// Call it only after the trial's HeldValues have left scope, or references they still hold could
// be reported as leaks.
void RequireBaseline(hostsim::Host& host, const char* reader, std::string_view input) {
  const std::string report = host.ledger().report();
  if (!report.empty()) Finding(reader, input, "ledger not at baseline:\n" + report);
}

std::string_view TextOf(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The value text as the command reads VALUE: no zero bytes, lists one
// level past the file's limit at most.
bool ParseAsCommand(hostsim::Host& host, std::string_view text, HostValue* value) {
  // Only ParseError counts as a refusal; another exception type passes through and ends the run.
  // On a refusal the assignment never happens, so the slot keeps what it had.
  try {
    *value = host.parse(text, valuetext::ZeroBytes::kRefused, format::kMaxNesting + 1);
    return true;
  } catch (const valuetext::ParseError&) {
    return false;
  }
}

}  // namespace

void ReadValueText(const uint8_t* data, size_t size) {
  hostsim::Host& host = TheHost();
  const std::string_view input = TextOf(data, size);
  {
    hostsim::HeldValue first(host);
    if (ParseAsCommand(host, input, first.slot())) {
      const std::string printed = host.print(first.get());
      hostsim::HeldValue second(host);
      if (!ParseAsCommand(host, printed, second.slot())) {
        Finding("value text: the printed text does not read", input, printed);
      }
      if (!host.equal(first.get(), second.get())) {
        Finding("value text: the printed text reads as another value", input, printed);
      }
      // Compared with the first print, not with the input, which may spell the same value
      // differently.
      const std::string again = host.print(second.get());
      if (again != printed) Finding("value text: printed twice differently", input, again);
    }
  }
  RequireBaseline(host, "value text", input);
}

void ReadJson(const uint8_t* data, size_t size) {
  hostsim::Host& host = TheHost();
  const std::string_view input = TextOf(data, size);
  {
    hostsim::HeldValue first(host);
    std::string problem;
    if (client::JsonToValue(host, input, first.slot(), &problem)) {
      const std::string printed = client::JsonText(host, first.get());
      hostsim::HeldValue second(host);
      if (!client::JsonToValue(host, printed, second.slot(), &problem)) {
        Finding("JSON: the printed JSON does not read", input, printed + "\n" + problem);
      }
      if (!host.equal(first.get(), second.get())) {
        Finding("JSON: the printed JSON reads as another value", input, printed);
      }
      const std::string again = client::JsonText(host, second.get());
      if (again != printed) Finding("JSON: printed twice differently", input, again);
    }
  }
  {
    // Ordinary JSON: its plain form read back prints the same, but where
    // the pairs of a property list nest it past the file's limit.
    hostsim::HeldValue first(host);
    std::string problem;
    if (client::PlainJsonToValue(host, input, first.slot(), &problem)) {
      const std::string printed = client::PlainJsonText(host, first.get(), false);
      hostsim::HeldValue second(host);
      if (!client::PlainJsonToValue(host, printed, second.slot(), &problem)) {
        // Matches on the wording of the reader's message: if "nested" disappears from it, refusals
        // for depth start to abort as findings.
        if (problem.find("nested") == std::string::npos) {
          Finding("plain JSON: the printed JSON does not read", input, printed + "\n" + problem);
        }
      } else {
        // Only the texts are compared here; unlike the JSON form above, the two values are not
        // required to be equal.
        const std::string again = client::PlainJsonText(host, second.get(), false);
        if (again != printed) Finding("plain JSON: printed twice differently", input, again);
      }
    }
  }
  RequireBaseline(host, "JSON", input);
}

void ReadPath(const uint8_t* data, size_t size) {
  hostsim::Host& host = TheHost();
  const std::string_view input = TextOf(data, size);
  {
    std::vector<client::PathStep> steps;
    std::string problem;
    if (client::ParsePath(host, input, &steps, &problem)) {
      // Since symbols ignore ASCII case, #a and #A make a repeated property; [3] is a list used as
      // a property, and [] and [:] are the empty lists.
      hostsim::HeldValue root(host);
      *root.slot() =
          host.parse(R"([#a: [1, 2.5, [#b: "x", 7: #c]], "k": [], #A: point(1, 2), [3]: [:]])");
      hostsim::HeldValue entry(host);
      *entry.slot() = host.parse("#new");
      hostsim::HeldValue found(host);
      // The outcome is ignored, as a path may well lead nowhere in this value; a crash or a ledger
      // difference is what counts.
      client::ValueAt(host, root.get(), steps, found.slot(), &problem);
      for (const client::PathChange how :
           {client::PathChange::kSet, client::PathChange::kInsert, client::PathChange::kRemove}) {
        // A fresh holder per change, so each result is released before the next change starts from
        // the same root.
        hostsim::HeldValue changed(host);
        client::ChangedAt(host, root.get(), steps, how, &entry.get(), changed.slot(), &problem);
      }
    }
  }
  RequireBaseline(host, "path", input);
}

}  // namespace fuzz
