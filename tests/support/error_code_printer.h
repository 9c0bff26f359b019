// Lets GoogleTest and test messages print a result code as its number.
#pragma once

#include <ostream>

#include "context/error_code.h"

inline std::ostream& operator<<(std::ostream& out, ErrorCode code) { return out << code.value(); }
