// One round-trip trial: a value made from the bytes is saved through the
// module under the reference host and loaded back. The load must give the
// value back equal, or the save must be refused with 5002 exactly when the
// value breaks a limit of the format, leaving the file that was there
// before untouched. The host's ledger must be at its baseline afterwards.
// Any other outcome aborts with a message: it is a finding.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

enum class RoundTrip { kEqual, kRefused };

RoundTrip RoundTripBytes(const uint8_t* data, size_t size);

}  // namespace fuzz
