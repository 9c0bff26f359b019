// The values that the benchmarks save and load, as value text, so that the
// same data can be built for every serializer that is compared.
#pragma once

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

}  // namespace bench
