// The value text: what prints parses back, what fails says where and
// what, and the Windows-1252 bytes behind the UTF-8 text.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "file_bytes.h"
#include "host_fixture.h"

namespace {

using ValueTextTest = HostTest;

// nan(0x...) takes exactly a NaN's 16 hexadecimal digits.
TEST_F(ValueTextTest, NanBitsThatAreNoNaNAreRefused) {
  // Each text fails for its own reason. 0x7ff0000000000000 has the exponent of a NaN but a zero
  // fraction, so it is infinity, and 0x3ff0000000000000 is 1.0. The rest have too few digits, 17
  // digits, no 0x, no closing parenthesis, and no digits at all.
  for (const char* text :
       {"nan(0x7ff0000000000000)", "nan(0x3ff0000000000000)", "nan(0x12)",
        "nan(0x7ff00000000000001)", "nan(7ff0000000000001)", "nan(0x7ff8000000000000", "nan()"}) {
    EXPECT_THROW(host.parse(text), valuetext::ParseError) << text;
  }
  // The same form with a real NaN's bits parses, so the refusals above come from the contents and
  // not from the form itself.
  HostValue quiet = host.parse("nan(0x7ff8000000000000)");
  EXPECT_EQ(host.print(quiet), "nan");  // the quiet NaN's own spelling
  host.release(quiet);
}

// Parse, then print: the same text comes back.
TEST_F(ValueTextTest, CanonicalTextsReadBackUnchanged) {
  // Each entry must be spelled exactly as the printer writes it, because the comparison below is
  // of whole texts. Accepted but different spellings belong in the next test. A list with the same
  // property twice, [#a: 1, #a: 2], keeps both entries in order.
  const char* const kTexts[] = {
      "VOID",
      "0",
      "-2147483648",
      "2147483647",
      "1.0",
      "0.1",
      "-0.0",
      "1e+300",
      "5e-324",
      "0.3333333333333333",
      "inf",
      "-inf",
      "nan",
      // Every other NaN with all its bits: a signalling one, a negative one.
      "nan(0x7ff0000000000001)",
      "nan(0xfff8000000000000)",
      "nan(0x7ff4000000000000)",
      "[nan(0xffffffffffffffff), double19(nan(0x7ff0000000000002))]",
      "\"\"",
      "\"plain text\"",
      "\"quote \\\" backslash \\\\ newline \\n return \\r tab \\t\"",
      "\"\\x00\\x01\\x1f\\x7f\"",
      "\"\\x81\\x8d\\x8f\\x90\\x9d\"",
      "\"café € Ÿ ÿ\"",
      "#a",
      "#_private9",
      "symbol(\"two words\")",
      "symbol(\"\")",
      "symbol(\"9lives\")",
      "symbol(\"café\")",
      "[]",
      "[:]",
      "[1, 2]",
      "[[], [:], [[1]]]",
      "[#a: 1, \"k\": [2]]",
      "[1: #one, [2]: [#x: VOID], 1.5: \"f\"]",
      "[#a: 1, #a: 2]",
      "point(-1, 2)",
      "rect(1, 2, 3, 4)",
      "media5(x\"0a0b\")",
      "media5(x\"\")",
      "media20(x\"00ff\")",
      "pair11(0, 4294967295)",
      "short12(-32768)",
      "short16(32767)",
      "short17(0)",
      "quad18(x\"01000000\")",
      "double19(1.5)",
      "double19(-inf)",
      "opaque(4)",
      "opaque(13)",
      "opaque(15)",
      "opaque(21)",
      "opaque(4294967295)",
  };
  for (const char* text : kTexts) {
    HostValue value = host.parse(text);
    // An EXPECT, so that a mismatch still reaches the release below and the remaining texts still
    // run.
    EXPECT_EQ(host.print(value), text);
    host.release(value);
  }
}

// Other spellings read to the same value as the canonical text.
TEST_F(ValueTextTest, OtherSpellingsReadToTheCanonicalValue) {
  struct Case {
    const char* text;
    const char* canonical;
  };
  // A point or an exponent makes a number a float, so 1e3 comes back as 1000.0. Without either it
  // is an integer: -0 loses its sign and prints 0, while -0.0 in the test above keeps it. Leading
  // zeros do not mean octal: 007 is 7.
  const Case kCases[] = {
      {"  [ 1 ,2\t,\n3 ]  ", "[1, 2, 3]"},
      {"[ : ]", "[:]"},
      {"[#a:1,#b :2]", "[#a: 1, #b: 2]"},
      {"void", "VOID"},
      {"Point( 1 , 2 )", "point(1, 2)"},
      {"1e3", "1000.0"},
      {"1E-1", "0.1"},
      {"007", "7"},
      {"-0", "0"},
      {"1.50", "1.5"},
      {"INF", "inf"},
      {"double19(2)", "double19(2.0)"},
      {"\"\\x41\\x7E\"", "\"A~\""},
      {"media5(X\"0A0B\")", "media5(x\"0a0b\")"},
      {"symbol(\"plain\")", "#plain"},
      {"\"\xC2\x81\"", "\"\\x81\""},  // U+0081 as UTF-8 is the unassigned byte 0x81
  };
  for (const Case& c : kCases) {
    HostValue value = host.parse(c.text);
    EXPECT_EQ(host.print(value), c.canonical) << c.text;
    host.release(value);
  }
}

TEST_F(ValueTextTest, ErrorsSayWhereAndWhat) {
  struct Case {
    const char* text;
    // Counted from 1. An error at the end of the text points one past the last character: three
    // spaces give 4.
    size_t column;
    const char* message;  // part of the message
  };
  // The column is that of the piece at fault, not of the place where reading stopped: "[1, 2"
  // blames the bracket at 1, and short12(32768) the number's first digit at 9. An odd count of
  // hexadecimal digits shows only at the closing quote, so that is column 13. U+0080 is refused
  // although U+0081 is accepted above: byte 0x80 already stands for the euro sign, while 0x81 has
  // no character of its own.
  const Case kCases[] = {
      {"", 1, "expected a value"},
      {"   ", 4, "expected a value"},
      {"[1, 2", 1, "'[' is not closed"},
      {"[1 2]", 4, "expected ',' or ']'"},
      {"[1,]", 4, "expected a value before ']'"},
      {"[#a: 1, 2]", 10, "expected ':' after a property"},
      {"[1, #a: 2]", 7, "a list entry has no property"},
      {"1 2", 3, "unexpected text after the value"},
      {"2147483648", 1, "integer out of range"},
      {"-2147483649", 1, "integer out of range"},
      {"99999999999999999999999", 1, "integer out of range"},
      {"1e999", 1, "float out of range"},
      {"1.", 3, "expected a digit after '.'"},
      {"1.5.2", 4, "malformed number"},
      {"12abc", 3, "malformed number"},
      {"-x", 1, "expected a number after '-'"},
      {"\"abc", 1, "string not closed"},
      {"\"a\\qb\"", 3, "unknown escape '\\q'"},
      {"\"\\x4\"", 2, "\\x takes two hexadecimal digits"},
      {"\"\xE4\xB8\xAD\"", 2, "U+4E2D '\xE4\xB8\xAD' has no Windows-1252 byte"},
      {"\"ab\xC2\x80\"", 4, "U+0080 has no Windows-1252 byte"},
      {"\"\xFF\"", 2, "text is not UTF-8"},
      {"#", 2, "expected a name after '#'"},
      {"#9", 2, "expected a name after '#'"},
      {"[#caf\xC3\xA9]", 6, "write symbol(\"...\") for a name with characters other than ASCII"},
      {"foo", 1, "unknown word 'foo'"},
      {"point(1)", 8, "expected ','"},
      {"point(1, 2.5)", 10, "expected an integer, not a float"},
      {"point(1, 2", 11, "expected ')'"},
      {"rect(1, 2, 3)", 13, "expected ','"},
      {"short12(32768)", 9, "out of range (16 bits)"},
      {"pair11(-1, 0)", 8, "out of range (32 bits, unsigned)"},
      {"quad18(x\"0102\")", 8, "quad18 takes exactly 4 bytes"},
      {"media5(x\"0g\")", 11, "expected a hexadecimal digit"},
      {"media5(x\"012\")", 13, "odd number of hexadecimal digits"},
      {"media5(\"0a\")", 8, "expected bytes"},
      {"opaque(5)", 8, "opaque takes a type code of 4, 13, 14, 15 or above 20"},
      {"symbol(#a)", 8, "expected a string"},
      {"[\"é\" 1]", 6, "expected ',' or ']'"},  // columns count characters, not bytes
      {"]", 1, "expected a value before ']'"},
      {"@", 1, "expected a value, not U+0040 '@'"},
  };
  for (const Case& c : kCases) {
    try {
      HostValue value = host.parse(c.text);
      // Reached only when the parse wrongly succeeds. ADD_FAILURE records that and goes on, so the
      // value is still released.
      ADD_FAILURE() << "parsed: " << c.text;
      host.release(value);
    } catch (const valuetext::ParseError& error) {
      // The column is checked twice, here as a number and below as the start of the message. The
      // wording is matched only in part, so text around it may change freely.
      EXPECT_EQ(error.column(), c.column) << c.text << " -> " << error.what();
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.text << " -> " << error.what();
      // rfind from position 0 can match only at the very start, so this tests for a prefix such as
      // "column 4: ".
      EXPECT_EQ(std::string(error.what()).rfind("column " + std::to_string(c.column) + ": ", 0), 0u)
          << error.what();
    }
  }
  // The fixture checks that the lists begun before each error were given back.
}

// A script's strings and names cannot hold a zero byte: refused when asked,
// kept otherwise.
TEST_F(ValueTextTest, ZeroBytesAreRefusedOnlyWhenAsked) {
  struct Case {
    // A std::string and not a char pointer, because the last case holds a real zero byte that
    // would end a C string early.
    std::string text;
    size_t column;  // where the refusal points
  };
  // An escaped zero is reported at its backslash: in [1, "ab\x00"] that is the eighth character.
  // The last case passes its length of 9, as the literal would otherwise be cut at the zero byte.
  const Case kCases[] = {
      {"\"\\x00\"", 2},
      {"[1, \"ab\\x00\"]", 8},
      {"symbol(\"a\\x00\")", 10},
      {std::string("[#k: \"\0\"]", 9), 7},  // the byte itself
  };
  for (const Case& c : kCases) {
    try {
      HostValue value = host.parse(c.text, valuetext::ZeroBytes::kRefused);
      ADD_FAILURE() << "parsed: " << c.text;
      host.release(value);
    } catch (const valuetext::ParseError& error) {
      EXPECT_EQ(error.column(), c.column) << c.text;
      EXPECT_NE(std::string(error.what()).find("a zero byte would end the text here"),
                std::string::npos)
          << error.what();
    }
    // The same text without the option must parse. The byte then prints as \x00, even where it was
    // written as a raw zero.
    HostValue kept = host.parse(c.text);
    EXPECT_NE(host.print(kept).find("\\x00"), std::string::npos) << c.text;
    host.release(kept);
  }
}

TEST_F(ValueTextTest, StringsAreWindows1252Bytes) {
  struct Case {
    const char* text;
    const char* bytes;
  };
  // These texts must also be canonical, since each is compared with its own print below. In the
  // last one \x takes exactly two digits, so the A after them is a letter of its own: bytes 00 41.
  const Case kCases[] = {
      {"\"café\"", "63 61 66 E9"},
      {"\"€\"", "80"},
      {"\"‚ƒ„…†‡ˆ‰Š‹Œ\"", "82 83 84 85 86 87 88 89 8A 8B 8C"},
      {"\"Ž‘’“”•–—˜™š›œžŸ\"", "8E 91 92 93 94 95 96 97 98 99 9A 9B 9C 9E 9F"},
      {"\"\\x81\\x8d\\x8f\\x90\\x9d\"", "81 8D 8F 90 9D"},
      {"\"\xC2\xA0¡ÿ\"", "A0 A1 FF"},  // no-break space
      {"\"\\x00A\"", "00 41"},
  };
  for (const Case& c : kCases) {
    HostValue value = host.parse(c.text);
    const std::optional<std::string> bytes = host.stringOf(value);
    // An ASSERT, because the next line reads through the optional.
    ASSERT_TRUE(bytes.has_value()) << c.text;
    EXPECT_EQ(hexBytes(Bytes(bytes->begin(), bytes->end())), c.bytes) << c.text;
    EXPECT_EQ(host.print(value), c.text);
    host.release(value);
  }
}

TEST_F(ValueTextTest, EveryByteOfAStringPrintsAndReadsBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Built from raw bytes and not parsed, so the printer meets all 256 values without relying on
  // the parser to produce them. The zero byte comes first, so text cut at a zero would come back
  // empty.
  HostValue value = host.makeString(all);
  HostValue again = host.parse(host.print(value));
  EXPECT_EQ(host.stringOf(again), all);
  host.release(value);
  host.release(again);
}

TEST_F(ValueTextTest, FloatsPrintTheFewestDigitsThatReadBack) {
  const double kNumbers[] = {1.0,
                             0.1,
                             -0.0,
                             1e300,
                             1.0 / 3,
                             2.0 / 3,
                             123456789.0,
                             1e21,
                             1e-7,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             0.1 + 0.2};
  for (double number : kNumbers) {
    HostValue value;
    ASSERT_EQ(host.values()->MakeFloatValue(number, &value), kStatusOk);
    const std::string text = host.print(value);
    // Without a point or an exponent the text would read back as an integer.
    EXPECT_NE(text.find_first_of(".e"), std::string::npos) << text;
    HostValue again = host.parse(text);
    double back = 0;
    ASSERT_EQ(host.values()->ValueToFloat(&again, &back), kStatusOk);
    // Compared as bytes, since == would let -0.0 come back as 0.0.
    EXPECT_EQ(std::memcmp(&back, &number, sizeof number), 0) << text;
    // Fewest digits: dropping the last significant digit changes the value.
    const size_t exponent = text.find('e');
    std::string mantissa = text.substr(0, exponent);
    // Texts such as 1.0 and 0.1 have no digit to spare, and dropping a final zero would not change
    // the value, so both are passed over. For the smallest normal double, 2.2250738585072014e-308
    // loses its 4, and 2.225073858507201e-308 reads as the largest subnormal instead.
    if (mantissa.size() > 3 && mantissa.back() != '0') {
      mantissa.pop_back();
      // The exponent goes back on, so the two texts differ by one digit and not in scale.
      const std::string shorter =
          mantissa + (exponent == std::string::npos ? "" : text.substr(exponent));
      HostValue cut = host.parse(shorter);
      EXPECT_FALSE(host.equal(cut, value)) << text << " could be " << shorter;
      host.release(cut);
    }
    host.release(value);
    host.release(again);
  }
}

TEST_F(ValueTextTest, DeepNestingReadsAndPrintsWithoutRecursion) {
  // Deep enough that a function call for each level would risk running out of stack. Parsing,
  // printing, comparing and releasing all meet this depth here.
  constexpr int kDepth = 50000;
  const std::string text = std::string(kDepth, '[') + "1" + std::string(kDepth, ']');
  HostValue value = host.parse(text);
  EXPECT_EQ(host.print(value), text);
  // A second parse gives the comparison two separate nests to walk, where comparing a value with
  // itself could be settled at the top.
  HostValue again = host.parse(text);
  EXPECT_TRUE(host.equal(value, again));
  host.release(value);
  host.release(again);
}

TEST_F(ValueTextTest, EqualityComparesTypeAndContents) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // Stricter than == on numbers in one way and looser in another: 1 and 1.0 differ by type and 0.0
  // and -0.0 by sign, yet nan equals nan. Symbols ignore case where strings do not, and an empty
  // list differs from an empty property list.
  const Case kCases[] = {
      {"1", "1", true},
      {"1", "1.0", false},
      {"\"a\"", "\"A\"", false},
      {"#a", "#A", true},  // one symbol
      {"#a", "\"a\"", false},
      {"[1, [2]]", "[1, [2]]", true},
      {"[1, [2]]", "[1, [3]]", false},
      {"[1]", "[1, 1]", false},
      {"[]", "[:]", false},
      {"[#a: 1]", "[#b: 1]", false},
      {"[#a: 1]", "[#a: 1]", true},
      {"nan", "nan", true},
      {"0.0", "-0.0", false},
      {"double19(1.0)", "1.0", false},
      {"media5(x\"01\")", "media5(x\"01\")", true},
      {"media5(x\"01\")", "media20(x\"01\")", false},
      {"media5(x\"01\")", "media5(x\"0102\")", false},
      {"point(1, 2)", "point(2, 1)", false},
      {"opaque(4)", "opaque(4)", true},
      {"opaque(4)", "opaque(13)", false},
      {"VOID", "VOID", true},
      {"VOID", "0", false},
  };
  for (const Case& c : kCases) {
    HostValue a = host.parse(c.a);
    HostValue b = host.parse(c.b);
    EXPECT_EQ(host.equal(a, b), c.equal) << c.a << " vs " << c.b;
    host.release(a);
    host.release(b);
  }
}

TEST_F(ValueTextTest, AListThatHoldsItselfPrintsAndCompares) {
  HostValue list = host.parse("[1]");
  // The list becomes its own second entry, so a walk that only followed entries would never end.
  ASSERT_EQ(host.lists()->AppendToList(&list, &list), kStatusOk);
  // The inner list is the outer one met again, and is printed as [...] in place of its contents.
  EXPECT_EQ(host.print(list), "[1, [...]]");
  EXPECT_TRUE(host.equal(list, list));
  // Emptied before the release, so that the list no longer holds itself when it is given up.
  host.clearList(list);
  host.release(list);
}

}  // namespace
