// The readers of what users type, for fuzzing: the value text (VALUE of
// save and set), the JSON form (--json) and the paths of get, set, insert
// and remove. Each takes the input as the text a user gave, on one strict
// host for the whole run (its call log off), and aborts on a finding:
// a crash or an overrun (the sanitizers), a reference not given back (the
// ledger, checked after every input), or a text that does not read back
// as it printed (text -> value -> text -> value must give the same text
// and an equal value).
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

void ReadValueText(const uint8_t* data, size_t size);
void ReadJson(const uint8_t* data, size_t size);
// Also looks the path up in, and changes it in, a small value of every
// kind of list.
void ReadPath(const uint8_t* data, size_t size);

}  // namespace fuzz
