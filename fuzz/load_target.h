// One damaged-file trial: the bytes are written to a file, loaded through
// the module under the reference host, and the host's ledger must be back
// at its baseline afterwards. Any crash, overrun or leak is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Loads the bytes as a saved file. Returns the result code (0 when a value
// was loaded); aborts with a message when something leaked.
int LoadBytes(const uint8_t* data, size_t size);

// Saves the value text and returns the file's bytes, for seeds.
std::string SavedBytes(const std::string& valueText);

}  // namespace fuzz
