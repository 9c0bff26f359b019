/*
 * Works out how much memory the host may hand out and words the message for a refused handle.
 * LeanMemoryLimit collects the machine's memory, the environment variable and the pointer size,
 * and MemoryLimitFor decides from those arguments alone. A readable variable wins outright, even
 * above the other bounds; otherwise the smallest bound that applies is taken. The limit carries
 * its source along, which ExplainRefusal names in its message.
 */
#include "hostsim/memory_limit.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace hostsim {
namespace {

// Returns 0 when the system does not say, which MemoryLimitFor takes as unknown and not as a
// machine without memory.
uint64_t PhysicalMemory() {
#ifdef _WIN32
  MEMORYSTATUSEX status{};
  // The call fails unless the structure's size is filled in first.
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
#else
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  // Widened before multiplying, because long can be 32 bits: 1,048,576 pages of 4,096 bytes make
  // 2^32, which would not fit.
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
#endif
}

// 268435456 as "268,435,456".
std::string Grouped(uint64_t n) {
  std::string digits = std::to_string(n);
  // Works from the right, so an inserted comma never shifts the places still to come: 1234567
  // becomes 1234,567 and then 1,234,567.
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// "256 MiB", "1.5 GiB": the size for people, beside the exact bytes.
std::string Human(uint64_t n) {
  const char* units[] = {"bytes", "KiB", "MiB", "GiB"};
  double value = static_cast<double>(n);
  size_t unit = 0;
  // Stops at the last unit, so 2 TiB reads as 2048 GiB.
  while (value >= 1024 && unit + 1 < std::size(units)) {
    value /= 1024;
    ++unit;
  }
  if (value == static_cast<double>(static_cast<uint64_t>(value))) {
    return std::to_string(static_cast<uint64_t>(value)) + " " + units[unit];
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

}  // namespace

// Reads digits with an optional K, M or G, so "64K" gives 64 << 10 = 65,536. Signs, spaces and a
// suffix without a number give nothing.
std::optional<uint64_t> ParseMemorySize(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint64_t shift = 0;
  switch (text.back()) {
    case 'K':
    case 'k':
      shift = 10;
      break;
    case 'M':
    case 'm':
      shift = 20;
      break;
    case 'G':
    case 'g':
      shift = 30;
      break;
    default:
      break;
  }
  if (shift != 0) text.remove_suffix(1);
  // Nineteen digits stay below 2^64, about 1.8 * 10^19, so the loop below cannot overflow.
  if (text.empty() || text.size() > 19) return std::nullopt;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  // Zero is no limit, and the shift must not lose high bits: with G the largest number accepted is
  // 2^34 - 1.
  if (n == 0 || (shift != 0 && n > (UINT64_MAX >> shift))) return std::nullopt;
  return n << shift;
}

MemoryLimit MemoryLimitFor(uint64_t physicalBytes, const char* variable, bool addresses64) {
  MemoryLimit limit;
  // An empty variable counts as unset. Text that does not parse is kept in unreadable for the
  // message, and the rule below decides instead.
  if (variable != nullptr && *variable != '\0') {
    if (const std::optional<uint64_t> set = ParseMemorySize(variable)) {
      limit.bytes = *set;
      limit.source = kMemoryLimitVariable;
      return limit;
    }
    limit.unreadable = variable;
  }
  limit.bytes = kFormatMemoryBound;
  limit.source = "the file format's bound";
  // Each later bound replaces the limit only when it is smaller, so source names the bound that
  // decided.
  if (!addresses64 && kAddressSpaceBound32 < limit.bytes) {
    limit.bytes = kAddressSpaceBound32;
    limit.source = "the 32-bit address space";
  }
  // Unknown memory: the format's bound alone; the system still refuses
  // what it cannot give.
  if (physicalBytes != 0 && physicalBytes / 2 < limit.bytes) {
    limit.bytes = physicalBytes / 2;
    limit.source = "half the machine's memory";
  }
  return limit;
}

MemoryLimit LeanMemoryLimit() {
  return MemoryLimitFor(PhysicalMemory(), std::getenv(kMemoryLimitVariable), sizeof(void*) >= 8);
}

std::string ExplainRefusal(const MemoryRefusal& refusal, const MemoryLimit& limit) {
  std::string text = "the host could not ";
  text += refusal.resize ? "grow a handle to " : "give a handle of ";
  text += Grouped(refusal.asked) + " bytes";
  // The exact bytes, then for people the size in MiB or GiB and where the
  // limit came from, when it is still the rule's.
  std::string about = refusal.limit >= (uint64_t{1} << 20) ? Human(refusal.limit) : "";
  if (refusal.limit == limit.bytes) about += (about.empty() ? "" : ", ") + limit.source;
  // A limit of 268,435,456 that comes from the machine reads "268,435,456 bytes (256 MiB, half the
  // machine's memory)". The brackets go when the limit is under 1 MiB and differs from the rule's.
  const std::string limitText =
      Grouped(refusal.limit) + " bytes" + (about.empty() ? "" : " (" + about + ")");
  if (refusal.overLimit) {
    text += ": with " + Grouped(refusal.inUse) + " in use it would pass its memory limit of " +
            limitText + "; " + kMemoryLimitVariable + " changes it";
  } else {
    text += ": the system had no memory for it (" + Grouped(refusal.inUse) +
            " bytes in use, the limit " + limitText + ")";
  }
  if (!limit.unreadable.empty()) {
    text += "; " + std::string(kMemoryLimitVariable) + "=" + limit.unreadable +
            " is no size (bytes, or a number with K, M or G) and was not used";
  }
  return text;
}

}  // namespace hostsim
