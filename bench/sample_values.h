// The values that the benchmarks save and load, as value text, so that the
// same data can be built for every serializer that is compared.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// A property list of `entries` records, each a property list of an
// integer, a float, a string, a symbol out of 50 and a short list: the
// shape of a typical saved preferences or game-state record.
std::string RecordsText(int entries);

// A list of `entries` integers.
std::string IntegersText(int entries);

// A list of `entries` strings of `length` characters each.
std::string StringsText(int entries, int length);

// A property list of `entries` distinct symbol keys, each with an integer.
std::string SymbolsText(int entries);

// One string of `bytes` characters, mostly ASCII letters with an accented
// letter now and then.
std::string BlobText(size_t bytes);

// Lists nested `depth` deep, each with an integer, a symbol and a string
// beside the next list.
std::string DeepText(int depth);

}  // namespace bench
