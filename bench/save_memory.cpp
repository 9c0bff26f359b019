#include "bench/save_memory.h"

#include <algorithm>

#include "persist/byte_order.h"
#include "persist/chunk_chain.h"
#include "persist/saved_value_format.h"

namespace bench {
namespace {

// The lookup's slots after a save of this value, by the module's rule: 64,
// or as many as a top-level property list's keys ask at once, doubled
// whenever one more symbol would fill more than half; 8 bytes a slot.
uint64_t LookupBytes(hostsim::Host& host, const HostValue& value, uint32_t symbols) {
  if (symbols == 0) return 0;
  uint64_t slots = 64;
  ValueType type = kTypeVoid;
  host.values()->GetValueType(&value, &type);
  if (type == kTypePropList) {
    const auto keys = static_cast<uint64_t>(host.lists()->CountEntries(&value));
    while (keys * 2 > slots) slots *= 2;
  }
  while (uint64_t{symbols} * 2 > slots) slots *= 2;
  return slots * 8;
}

}  // namespace

bool MeasureSaveMemory(PreparedShape& shape, SaveMemory* memory) {
  const ShapeContext context = shape.context();
  hostsim::Host& host = context.session.host();
  const std::string file = context.directory + "/stashbox_memory";
  host.resetMemoryPeak();
  const uint64_t before = host.memoryPeak();  // the live bytes, the shape's own
  if (context.session.Save(file, context.value) != 0) return false;
  memory->peakBytes = host.memoryPeak() - before;
  memory->fileBytes = context.moduleBytes.size();
  memory->chunkBytes = ChunkChain::kChunkBytes;
  const auto* bytes = reinterpret_cast<const uint8_t*>(context.moduleBytes.data());
  memory->lookupBytes =
      LookupBytes(host, context.value, LoadBe32(bytes + format::kSymbolCountOffset));
  return true;
}

}  // namespace bench
