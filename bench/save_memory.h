// The host memory that one save of the module holds at its peak, beside
// the bound its design sets: the file's size, one chunk and the symbol
// lookup.
#pragma once

#include <cstdint>

#include "bench/shapes.h"

namespace bench {

struct SaveMemory {
  uint64_t peakBytes = 0;  // the most that the save's handles held at once
  uint64_t fileBytes = 0;
  uint64_t chunkBytes = 0;   // the size of a full chunk
  uint64_t lookupBytes = 0;  // what the symbol lookup holds at the save's end
};

// Saves the shape's value once through the module and measures it; false
// when the save fails.
bool MeasureSaveMemory(PreparedShape& shape, SaveMemory* memory);

}  // namespace bench
