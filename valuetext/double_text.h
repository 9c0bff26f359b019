// Doubles as decimal text and back, without the C++ library's floating-
// point to_chars/from_chars, which not every library we build with has
// (emscripten's lacks both). Used on every platform, so that every build
// prints and reads a float with the same code: the text cannot differ
// between platforms, and the tests hold this code to the library's own
// functions wherever those exist.
//
// DoubleToText writes what std::to_chars(first, last, value) writes: the
// fewest characters that read back to the same double, fixed or
// scientific notation whichever is shorter (fixed on a tie), the nearest
// such text when several have that length; "inf", "-inf", "nan", "-nan".
//
// DoubleFromText reads what std::from_chars(first, last, value) reads from
// decimal text ([-] digits [. digits] [e [+-] digits], or a point first:
// .5): the longest such prefix, rounded to the nearest double (ties to
// even) however many digits it has. A number too large for a double, or
// not zero but nearer zero than to the smallest subnormal, gives
// std::errc::result_out_of_range and leaves value as it was; text that
// does not begin with a number gives std::errc::invalid_argument. It does
// not read "inf", "nan" or hexadecimal floats.
#pragma once

#include <charconv>

namespace valuetext {

std::to_chars_result DoubleToText(char* first, char* last, double value);

std::from_chars_result DoubleFromText(const char* first, const char* last, double& value);

}  // namespace valuetext
