#include "fuzz/roundtrip_target.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>

#include "client/forms/limit_text.h"
#include "client/session/save_limits.h"
#include "context/error_code.h"
#include "fuzz/trial_session.h"
#include "fuzz/value_from_bytes.h"
#include "hostsim/values/held_value.h"

namespace fuzz {
namespace {

// "could not convert from Lingo value"
constexpr int32_t kRefusedCode = error::kFromLingo.value();

[[noreturn]] void Fail(const std::string& what, const GeneratedValue& generated) {
  constexpr size_t kShown = 2000;
  std::fprintf(stderr, "round trip: %s\n  value: %s%s\n", what.c_str(),
               generated.text.substr(0, kShown).c_str(),
               generated.text.size() > kShown ? "..." : "");
  std::abort();
}

std::string FileBytes() {
  std::ifstream in(TrialFile(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Different bytes for each trial, so that a stale file from an earlier
// trial never passes for the one this trial wrote.
std::string WriteSentinel() {
  static uint64_t trial = 0;
  const std::string bytes = "sentinel " + std::to_string(++trial) + std::string(13, '\xA7');
  std::ofstream out(TrialFile(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

std::string Code(const hostsim::LingoResult& result) {
  return result.failed() ? std::to_string(*result.failureCode) : "success";
}

// The generator writes only text that parses; anything else is its fault.
HostValue Parse(hostsim::Host& host, const std::string& text, const GeneratedValue& generated) {
  try {
    return host.parse(text, valuetext::ZeroBytes::kRefused);
  } catch (const valuetext::ParseError& e) {
    Fail(std::string("the generator wrote text that does not parse: ") + e.what(), generated);
  }
}

// Saves `value` and, when the save succeeds, loads it back and compares.
RoundTrip Trial(Session& session, const GeneratedValue& generated, const HostValue& value,
                const std::optional<client::BrokenLimit>& broken) {
  hostsim::Host& host = session.host();
  const std::string sentinel = WriteSentinel();
  {
    const hostsim::LingoResult saved = CallOnTrialFile(session, kSaveMethod, std::span(&value, 1));
    if (broken) {
      if (saved.failureCode != kRefusedCode) {
        Fail("the value breaks a limit (" + client::LimitText(*broken) +
                 ") but the save answered " + Code(saved),
             generated);
      }
      if (FileBytes() != sentinel) Fail("a refused save changed the file", generated);
      return RoundTrip::kRefused;
    }
    if (saved.failed()) Fail("the save answered " + Code(saved), generated);
  }
  const hostsim::HeldValue expected(host, Parse(host, generated.expected, generated));
  const hostsim::LingoResult loaded = CallOnTrialFile(session, kLoadMethod, {});
  if (loaded.failed()) Fail("the load answered " + Code(loaded), generated);
  if (!host.equal(loaded.value.get(), expected.get())) {
    Fail("the value loaded back differs: " + host.print(loaded.value.get()).substr(0, 2000),
         generated);
  }
  return RoundTrip::kEqual;
}

}  // namespace

RoundTrip RoundTripBytes(const uint8_t* data, size_t size) {
  const GeneratedValue generated = ValueFromBytes(data, size);
  // A host of its own for each trial: every trial starts from the same
  // host (the same symbol numbers), so that a finding replays alone, and
  // the host's tables do not grow from trial to trial, which would make
  // libFuzzer look for leaks after nearly every one.
  Session session;
  hostsim::Host& host = session.host();
  RoundTrip outcome;
  {
    const hostsim::HeldValue value(host, Parse(host, generated.text, generated));
    outcome = Trial(session, generated, value.get(), client::BrokenSaveLimit(host, value.get()));
  }
  RequireBaseline(session, "a round trip");
  return outcome;
}

}  // namespace fuzz
