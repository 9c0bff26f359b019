// Lingo value text: the one notation in which tests and the command write
// values and read them back. Text is UTF-8; the host's strings are
// Windows-1252 bytes, each shown as the UTF-8 of its character.
//
//   VOID                        type code 0
//   -12                         integer (32 bits)
//   1.0  0.1  -0.0  1e+300  inf  -inf  nan
//                               float: the fewest digits that read back to
//                               the same double, always with '.' or an
//                               exponent; nan is the quiet NaN
//   nan(0x7ff0000000000001)     any other NaN: its 64 bits in 16 hex digits
//   "a \"b\"\n"                 string; escapes \" \\ \n \r \t and \xHH,
//                               which stands for the control bytes and for
//                               0x81 0x8D 0x8F 0x90 0x9D
//   #name  symbol("two words")  symbol: #name when the name is a letter or
//                               '_' followed by letters, digits and '_'
//   [1, 2]  []                  list
//   [#a: 1, "k": [2]]  [:]      property list; a property is any value
//   point(x, y)  rect(l, t, r, b)
//   media5(x"0a0b")  media20(x"0a0b")          the bytes of type 5 and 20
//   pair11(1, 2)                two unsigned 32-bit words of type 11
//   short12(-3)  short16(4)  short17(5)        16-bit numbers
//   quad18(x"01000000")         the four bytes of type 18
//   double19(1.5)               type 19
//   opaque(4)                   a value of type 4, 13, 14, 15 or above 20
//
// Entries are separated by ", " and properties by ": ", all on one line.
// Words (VOID, inf, point, ...) are read in any case. What print gives,
// parse reads back to an equal value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/value.h"
#include "valuetext/parse_error.h"
#include "valuetext/value_builder.h"
#include "valuetext/value_view.h"

namespace valuetext {

// Whether a string or symbol name may hold the byte 0. The host's own
// helpers may make such strings for tests; a script cannot, since the
// value service makes strings from zero-terminated text, and the module
// would store such a string cut short at its first zero byte.
enum class ZeroBytes { kAllowed, kRefused };

// Lists may be nested without limit, or refused past `maxLists` levels
// (counting the outermost).
inline constexpr size_t kAnyNesting = static_cast<size_t>(-1);

// A value holding one reference; throws ParseError (the text makes no
// value behind).
HostValue ParseValueText(ValueBuilder& builder, std::string_view text,
                         ZeroBytes zeroBytes = ZeroBytes::kAllowed, size_t maxLists = kAnyNesting);
// At most about `limit` characters: longer text is cut and ends in "...".
std::string PrintValueText(const ValueView& view, const HostValue& value,
                           size_t limit = std::string::npos);
// Same type code and contents; floats compare by their bits, and two values
// that hold nothing (VOID, opaque) by their type code alone.
bool ValuesEqual(const ValueView& view, const HostValue& a, const HostValue& b);

std::string FormatFloat(double number);
// A quoted string of Windows-1252 bytes, with its escapes.
std::string QuoteText(std::string_view bytes);
void AppendQuotedText(std::string& out, std::string_view bytes);
// #name, or symbol("...") for a name that is no plain word.
std::string SymbolText(std::string_view name);

}  // namespace valuetext
