#include "bench/save_memory.h"

#include <string>

#include "persist/byte_order.h"
#include "persist/chunk_chain.h"
#include "persist/saved_value_format.h"
#include "persist/symbol_table.h"
#include "persist/text_conversion.h"

namespace bench {
namespace {

// What the symbol lookup holds at the end of a save of this value: the
// module's lookup given the value's symbols as the save meets them (the
// table's order, each name interned back to the host's symbol) and the
// count of a top property list's keys, as the writer gives them.
uint64_t LookupBytes(hostsim::Host& host, const HostValue& value, const uint8_t* file) {
  const uint32_t count = LoadBe32(file + format::kSymbolCountOffset);
  if (count == 0) return 0;
  SymbolLookup lookup;
  ValueType type = kTypeVoid;
  host.values()->GetValueType(&value, &type);
  if (type == kTypePropList) {
    const int32_t keys = host.lists()->CountEntries(&value);
    if (keys > 0) lookup.ReserveFor(static_cast<uint32_t>(keys));
  }
  const uint8_t* entry = file + LoadBe32(file + format::kTablePositionOffset);
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t stored = LoadBe16(entry);
    std::string name(reinterpret_cast<const char*>(entry + format::kNameLengthSize), stored);
    ConvertText(name.data(), stored, kMacToWindows);
    entry += format::kNameLengthSize + stored;
    HostSymbol symbol = 0;
    host.values()->InternSymbol(name.c_str(), &symbol);
    if (!lookup.Add(host.memory(), symbol, i)) break;
  }
  const uint64_t bytes = lookup.Bytes();
  lookup.Clear(host.memory());
  return bytes;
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
  memory->lookupBytes = LookupBytes(host, context.value, bytes);
  return true;
}

}  // namespace bench
