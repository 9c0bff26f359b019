// How much memory the host's handles may hold together, and what the host
// says when it refuses one.
//
// The strict host of the tests keeps a small fixed limit (256 MiB), so
// that a test of running out is quick and the same everywhere. The lean
// host, which the command, the page and the Python package run, takes its
// limit from two bounds:
//
// - the file format's own: a file's positions are 32 bits, so a file holds
//   at most 4 GiB, and a save or a load holds at most the file's bytes and
//   one value's own handle (a type-5 value's bytes) of as many together,
//   plus a chunk, the symbol table and its lookup: twice 4 GiB and 16 MiB;
// - the machine's: half of its physical memory, leaving the other half to
//   the host's own values (a string's text is held outside the handles)
//   and to the program's text of the value. A 32-bit program addresses 2
//   GiB at most, less in one piece, so there the bound is 1 GiB whatever
//   the machine has.
//
// The smaller of the two holds. STASHBOX_MEMORY_LIMIT in the environment
// replaces the rule: a number of bytes, or of KiB, MiB or GiB with a
// suffix K, M or G (300M); an unreadable value is not used, and the
// explanation of a refusal says so.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hostsim {

inline constexpr uint64_t kStrictMemoryLimit = uint64_t{256} << 20;
inline constexpr uint64_t kFormatMemoryBound = (uint64_t{8} << 30) + (uint64_t{16} << 20);
inline constexpr uint64_t kAddressSpaceBound32 = uint64_t{1} << 30;
inline constexpr const char* kMemoryLimitVariable = "STASHBOX_MEMORY_LIMIT";

// The limit and where it came from.
struct MemoryLimit {
  uint64_t bytes = 0;
  // "half the machine's memory", "the file format's bound", "the 32-bit
  // address space", or "STASHBOX_MEMORY_LIMIT".
  std::string source;
  // The environment's value when it could not be read as a size.
  std::string unreadable;
};

// The rule above, from the environment and the machine.
MemoryLimit LeanMemoryLimit();
// The rule for a machine of `physicalBytes` (0: unknown) and an
// environment value (null: none), for tests.
MemoryLimit MemoryLimitFor(uint64_t physicalBytes, const char* variable, bool addresses64);
// A size as STASHBOX_MEMORY_LIMIT takes it; nothing when it is none.
std::optional<uint64_t> ParseMemorySize(std::string_view text);

// The last memory the host refused.
struct MemoryRefusal {
  uint64_t asked = 0;      // the bytes of the block asked for
  uint64_t inUse = 0;      // the bytes that live handles held then
  uint64_t limit = 0;      // the limit in force
  bool overLimit = false;  // false: within the limit, but the system gave none
  bool resize = false;     // a handle grown to `asked`, not a new one
};

// "the host could not give a handle of 314,572,788 bytes: with 1,024 in
// use it would pass its memory limit of 268,435,456 bytes (256 MiB, half
// the machine's memory); STASHBOX_MEMORY_LIMIT changes it"
std::string ExplainRefusal(const MemoryRefusal& refusal, const MemoryLimit& limit);

}  // namespace hostsim
