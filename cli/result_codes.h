// Which integers the module answers as result codes.
#pragma once

#include <cstdint>

namespace cli {

// True for every code of the module's table of result codes. A Lingo
// method's integer result cannot say whether it is a value or a code; the
// command reads an integer that is one of these as a code.
bool isResultCode(int32_t number);

}  // namespace cli
