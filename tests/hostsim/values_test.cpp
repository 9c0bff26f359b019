// Values as the module relies on them: type codes, payload words,
// references, symbols, conversions, lists and the kinds of the typed
// services.
#include <cstring>
#include <string>

#include "file_bytes.h"
#include "host/value_types.h"
#include "host_fixture.h"

namespace {

using ValuesTest = HostTest;

// Each text is parsed into a value and GetValueType must answer the code beside it. The last row
// needs the full unsigned 32-bit range, so a signed or narrower type code would not match it.
TEST_F(ValuesTest, EveryKindAnswersItsTypeCode) {
  struct Case {
    const char* text;
    ValueType type;
  };
  const Case kCases[] = {
      {"VOID", 0},
      {"7", 1},
      {"#a", 2},
      {"\"s\"", 3},
      {"opaque(4)", 4},
      {"media5(x\"00\")", 5},
      {"1.5", 6},
      {"[]", 7},
      {"point(1, 2)", 8},
      {"rect(1, 2, 3, 4)", 9},
      {"[:]", 10},
      {"pair11(1, 2)", 11},
      {"short12(1)", 12},
      {"opaque(13)", 13},
      {"opaque(14)", 14},
      {"opaque(15)", 15},
      {"short16(1)", 16},
      {"short17(1)", 17},
      {"quad18(x\"00000000\")", 18},
      {"double19(1.0)", 19},
      {"media20(x\"\")", 20},
      {"opaque(21)", 21},
      {"opaque(4294967295)", 4294967295u},
  };
  for (const Case& c : kCases) {
    HostValue value = host.parse(c.text);
    // 99 is a code no row expects, so a call that reports success without writing its result still
    // fails the comparison.
    ValueType type = 99;
    EXPECT_EQ(host.values()->GetValueType(&value, &type), kStatusOk) << c.text;
    EXPECT_EQ(type, c.type) << c.text;
    host.release(value);
  }
  // makeOpaque takes the code as a number, so this value reaches GetValueType without going
  // through the text parser.
  HostValue opaque = host.makeOpaque(22);
  // The status is not checked here. The start value 0 differs from 22, so an unwritten result
  // would still show.
  ValueType type = 0;
  host.values()->GetValueType(&opaque, &type);
  EXPECT_EQ(type, 22u);
  host.release(opaque);
}

// VOID is compared both as parsed and as the bare constant, since code that sets the record by
// hand must produce something the host accepts like its own.
TEST_F(ValuesTest, VoidIsTheRecordTwoZeroAndNeedsNoRelease) {
  HostValue voidValue = host.parse("VOID");
  EXPECT_EQ(voidValue.tag, 2u);
  EXPECT_EQ(voidValue.payload, 0u);
  HostValue record = kVoidValue;  // as the reader sets it, without a host call
  ValueType type = 99;
  EXPECT_EQ(host.values()->GetValueType(&record, &type), kStatusOk);
  EXPECT_EQ(type, kTypeVoid);
  // Releasing VOID succeeds although no reference stands behind it, so cleanup code may pass a
  // record that was never filled. The exact count of 0 that follows also catches a release that
  // counts below zero.
  EXPECT_EQ(host.values()->ReleaseValue(&record), kStatusOk);
  EXPECT_EQ(host.ledger().counts().liveValues, 0);
}

TEST_F(ValuesTest, IntegersAndSymbolsKeepTheirNumberInThePayload) {
  // The extremes and -1 check the sign, and 0x01020304 has four different bytes, so a changed byte
  // order would show.
  const int32_t kNumbers[] = {0, 1, -1, 0x01020304, INT32_MIN, INT32_MAX};
  for (int32_t n : kNumbers) {
    HostValue value;
    ASSERT_EQ(host.values()->MakeIntegerValue(n, &value), kStatusOk);
    // The payload is unsigned, so the cast back to int32_t restores the sign: -1 must come back as
    // -1, not as a large positive number.
    EXPECT_EQ(static_cast<int32_t>(value.payload), n);
    HostValue parsed = host.parse(std::to_string(n));
    // A number read from text must give the same payload word as one made through the service, or
    // the two could not be compared by payload.
    EXPECT_EQ(parsed.payload, value.payload);
  }
  HostSymbol symbol = 0;
  ASSERT_EQ(host.values()->InternSymbol("prefsFolder", &symbol), kStatusOk);
  HostValue value;
  ASSERT_EQ(host.values()->MakeSymbolValue(symbol, &value), kStatusOk);
  EXPECT_EQ(value.payload, symbol);
  // The capital P differs from the interned spelling, yet the payload must be the same number,
  // because symbols are matched without regard to ASCII case.
  EXPECT_EQ(host.parse("#PrefsFolder").payload, symbol);
  // Integers, symbols and VOID are not counted.
  EXPECT_EQ(host.ledger().counts().liveValues, 0);
}

TEST_F(ValuesTest, SymbolsIgnoreAsciiCaseAndKeepTheFirstSpelling) {
  struct Case {
    const char* first;
    const char* second;
    bool same;
  };
  const Case kCases[] = {
      {"prefsFolder", "PREFSFOLDER", true},
      {"Unknown", "unknown", true},
      {"a_1", "A_1", true},
      {"type", "types", false},
      {"\xE9t\xE9", "\xC9T\xC9", false},  // été, ÉTÉ: only ASCII letters fold
      {"", "", true},
  };
  for (const Case& c : kCases) {
    // A new host for each row keeps spellings interned by earlier rows out of the table, since the
    // first spelling seen decides what SymbolToText returns.
    hostsim::Host fresh;
    HostSymbol a = 0, b = 0;
    ASSERT_EQ(fresh.values()->InternSymbol(c.first, &a), kStatusOk);
    ASSERT_EQ(fresh.values()->InternSymbol(c.second, &b), kStatusOk);
    // Zero is not a valid symbol. Without this check, two results left at 0 would count as the
    // same symbol.
    EXPECT_NE(a, 0u);
    EXPECT_EQ(a == b, c.same) << c.first << " / " << c.second;
    char name[64];
    ASSERT_EQ(fresh.values()->SymbolToText(b, name, sizeof name), kStatusOk);
    // The name is read through the second symbol. For prefsFolder and PREFSFOLDER both share one
    // number, so the text is prefsFolder. For type and types the numbers differ and the second
    // spelling comes back.
    EXPECT_STREQ(name, c.same ? c.first : c.second);
  }
}

TEST_F(ValuesTest, SymbolToTextWritesAtMostSizeMinusOneBytesAndAZero) {
  HostSymbol symbol = 0;
  host.values()->InternSymbol("abcdef", &symbol);
  struct Case {
    int32_t size;
    const char* text;
  };
  // Size counts the closing zero: with 6 the six letters lose their last one, giving abcde, and 7
  // is the smallest size that holds them whole. At size 1 there is room for the zero alone.
  const Case kCases[] = {{1, ""}, {4, "abc"}, {6, "abcde"}, {7, "abcdef"}, {63, "abcdef"}};
  for (const Case& c : kCases) {
    // 80 bytes leave room beyond the largest size of 63, so reading buffer[c.size] below stays
    // inside the array.
    char buffer[80];
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(host.values()->SymbolToText(symbol, buffer, c.size), kStatusOk);
    EXPECT_STREQ(buffer, c.text);
    // The byte at index size is the first one the host may not touch. It must still hold the X
    // written before the call.
    EXPECT_EQ(buffer[c.size], 'X') << "wrote past the buffer of " << c.size;
  }
}

// Conversion covers more than strings: numbers, symbols and lists give their written form, and
// VOID gives an empty text. Strings come out without quotes at the top level but keep them inside
// a list.
TEST_F(ValuesTest, ValueToTextGivesNumbersStringsAndNames) {
  struct Case {
    const char* text;
    int32_t size;
    const char* expected;
  };
  // A cut text still reports success: abcdef with size 4 gives abc and kStatusOk. The status
  // therefore cannot tell a caller whether the text was complete. The accented letter goes in as
  // two UTF-8 bytes and comes out as one.
  const Case kCases[] = {
      {"-42", 256, "-42"},
      {"\"caf\xC3\xA9.sav\"", 256, "caf\xE9.sav"},  // Windows-1252 bytes
      {"#prefsFolder", 256, "prefsFolder"},
      {"\"abcdef\"", 4, "abc"},
      {"VOID", 256, ""},
      {"[1, \"x\"]", 256, "[1, \"x\"]"},
  };
  for (const Case& c : kCases) {
    HostValue value = host.parse(c.text);
    // 300 bytes keep index 256, the first one past the largest size used, inside the array.
    char buffer[300];
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(host.values()->ValueToText(&value, buffer, c.size), kStatusOk) << c.text;
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(buffer[c.size], 'X');
    host.release(value);
  }
}

// Each record goes into a value and back out through the matching conversion. Negative members are
// included so that a lost sign would show, and the printed form checks the order of the members
// separately.
TEST_F(ValuesTest, ConversionsReadTheRecordsThatMakeStored) {
  const HostPoint point{{-5, 7}};
  const HostRect rect{{1, -2, 3, -4}};
  HostValue p, r, f, s;
  ASSERT_EQ(host.values()->MakePointValue(&point, &p), kStatusOk);
  ASSERT_EQ(host.values()->MakeRectValue(&rect, &r), kStatusOk);
  ASSERT_EQ(host.values()->MakeFloatValue(2.5, &f), kStatusOk);
  ASSERT_EQ(host.values()->MakeStringValue("text", &s), kStatusOk);
  EXPECT_EQ(host.print(p), "point(-5, 7)");
  EXPECT_EQ(host.print(r), "rect(1, -2, 3, -4)");

  // The records start zeroed, so matching bytes can come from the conversions alone and not from
  // leftover stack contents.
  HostPoint pointBack{};
  HostRect rectBack{};
  double number = 0;
  EXPECT_EQ(host.values()->ValueToPoint(&p, &pointBack), kStatusOk);
  EXPECT_EQ(host.values()->ValueToRect(&r, &rectBack), kStatusOk);
  EXPECT_EQ(host.values()->ValueToFloat(&f, &number), kStatusOk);
  // Comparing whole records byte by byte covers every member at once and requires the same layout
  // on the way in and out.
  EXPECT_EQ(std::memcmp(&pointBack, &point, sizeof point), 0);
  EXPECT_EQ(std::memcmp(&rectBack, &rect, sizeof rect), 0);
  EXPECT_EQ(number, 2.5);
  // A conversion of the wrong kind fails.
  EXPECT_NE(host.values()->ValueToPoint(&r, &pointBack), kStatusOk);
  // A string is not turned into a number, even as a conversion to float. The kind of the value has
  // to match the call.
  EXPECT_NE(host.values()->ValueToFloat(&s, &number), kStatusOk);

  // The loop goes over pointers so that ReleaseValue gets the original records. Each of the four
  // was made by a Make call and is released once.
  for (HostValue* v : {&p, &r, &f, &s}) EXPECT_EQ(host.values()->ReleaseValue(v), kStatusOk);
}

TEST_F(ValuesTest, MakeStringCopiesTheText) {
  char text[] = "abc";
  HostValue value;
  ASSERT_EQ(host.values()->MakeStringValue(text, &value), kStatusOk);
  // The caller's buffer changes after the value is made. A value that kept the pointer would now
  // print zbc.
  text[0] = 'z';
  EXPECT_EQ(host.print(value), "\"abc\"");
  host.release(value);
}

TEST_F(ValuesTest, StringPointerStaysUntilReleasedAndIsCounted) {
  HostValue value = host.parse("\"caf\xC3\xA9\"");
  const char* text = nullptr;
  // GetStringPointer pins the string, which the ledger counts until the matching
  // ReleaseStringPointer. The pointer must not be used after that, and the value itself still
  // needs its own release.
  ASSERT_EQ(host.values()->GetStringPointer(&value, &text), kStatusOk);
  ASSERT_NE(text, nullptr);
  // The text behind the pointer is in Windows-1252, so the two UTF-8 bytes of the last letter have
  // become the single byte E9.
  EXPECT_STREQ(text, "caf\xE9");
  EXPECT_EQ(host.ledger().counts().pinnedStrings, 1);
  EXPECT_EQ(host.values()->ReleaseStringPointer(&value), kStatusOk);
  EXPECT_EQ(host.ledger().counts().pinnedStrings, 0);
  host.release(value);
}

// Checks reference counting across containers: the same entry goes into a list and into a property
// list, then the caller gives up its references.
TEST_F(ValuesTest, ListsKeepReferencesOfTheirOwn) {
  HostValue list, propList, entry, property;
  ASSERT_EQ(host.lists()->NewList(&list), kStatusOk);
  ASSERT_EQ(host.lists()->NewPropertyList(&propList), kStatusOk);
  entry = host.parse("\"entry\"");
  property = host.parse("\"property\"");
  ASSERT_EQ(host.lists()->AppendToList(&list, &entry), kStatusOk);
  ASSERT_EQ(host.lists()->AddProperty(&propList, &property, &entry), kStatusOk);
  // From here on, the lists alone keep the two strings alive. Both must still print, which shows
  // that adding took a reference instead of borrowing the caller's.
  host.release(entry);
  host.release(property);
  EXPECT_EQ(host.print(list), "[\"entry\"]");
  EXPECT_EQ(host.print(propList), "[\"property\": \"entry\"]");
  // Four values are alive: the two lists and the two strings. The entry sits in both lists but is
  // one value with several references, so it counts once.
  EXPECT_EQ(host.ledger().counts().liveValues, 4);

  // Each entry handed out carries a reference for the caller.
  HostValue got;
  ASSERT_EQ(host.lists()->GetEntry(&list, 1, &got), kStatusOk);
  // The list goes before the entry taken from it. The entry stays valid, as got holds a reference
  // that does not depend on the list.
  host.release(list);
  EXPECT_EQ(host.print(got), "\"entry\"");
  host.release(got);
  host.release(propList);
  // Reaching exactly 0 needs every reference paired with one release. One forgotten reference
  // would leave a live value here.
  EXPECT_EQ(host.ledger().counts().liveValues, 0);
}

// Positions start at 1 and end at the count: in a list of three, 1 and 3 succeed while 0 and 4
// fail. A linear list has no property names, so GetPropertyName fails there even at a valid
// position.
TEST_F(ValuesTest, ListAccessByPosition) {
  HostValue list = host.parse("[10, 20, 30]");
  HostValue props = host.parse("[#a: 1, \"b\": [2], #a: 3]");
  EXPECT_EQ(host.lists()->CountEntries(&list), 3);
  EXPECT_EQ(host.lists()->CountEntries(&props), 3);
  HostValue scalar = host.parse("5");
  // Counting something that is not a list gives 0 and not an error, so a loop over the count
  // simply does nothing.
  EXPECT_EQ(host.lists()->CountEntries(&scalar), 0);

  struct Case {
    HostValue* list;
    int32_t position;
    bool name;        // GetPropertyName instead of GetEntry
    const char* got;  // null: fails
  };
  const Case kCases[] = {
      {&list, 1, false, "10"},    {&list, 3, false, "30"},    {&list, 0, false, nullptr},
      {&list, 4, false, nullptr}, {&props, 2, false, "[2]"},  {&props, 2, true, "\"b\""},
      {&props, 3, true, "#a"},    {&props, 4, true, nullptr}, {&list, 1, true, nullptr},
  };
  for (const Case& c : kCases) {
    // Starting from VOID shows that a failed call leaves the result alone, and it lets the release
    // at the end of the loop run for failed and successful rows alike.
    HostValue got = kVoidValue;
    const HostStatus status = c.name ? host.lists()->GetPropertyName(c.list, c.position, &got)
                                     : host.lists()->GetEntry(c.list, c.position, &got);
    if (c.got == nullptr) {
      EXPECT_NE(status, kStatusOk) << c.position;
      EXPECT_EQ(host.print(got), "VOID");
    } else {
      EXPECT_EQ(status, kStatusOk) << c.position;
      EXPECT_EQ(host.print(got), c.got);
    }
    host.release(got);
  }
  host.release(list);
  host.release(props);
}

TEST_F(ValuesTest, GetPropertyFindsTheFirstEqualPropertyOrFails) {
  // The doubled #prefsFolder has different values, 0 and then 1, so the answer 0 proves that the
  // first one wins.
  HostValue props = host.parse("[#prefsFolder: 0, \"k\": [1], 7: #seven, #prefsFolder: 1]");
  struct Case {
    const char* property;
    const char* got;  // null: absent
  };
  // Equality depends on the kind. Symbols match in another case, strings do not, and the float 7.0
  // does not find the integer 7.
  const Case kCases[] = {
      {"#prefsFolder", "0"}, {"#PREFSFOLDER", "0"}, {"\"k\"", "[1]"}, {"7", "#seven"},
      {"#type", nullptr},    {"\"K\"", nullptr},    {"7.0", nullptr},
  };
  for (const Case& c : kCases) {
    HostValue property = host.parse(c.property);
    HostValue got = kVoidValue;
    const HostStatus status = host.lists()->GetProperty(&props, &property, &got);
    // Status and result are checked together, because a found entry may itself be 0. Absence is
    // told by the status, not by the value.
    EXPECT_EQ(status == kStatusOk, c.got != nullptr) << c.property;
    EXPECT_EQ(host.print(got), c.got ? c.got : "VOID") << c.property;
    host.release(got);
    host.release(property);
  }
  host.release(props);
}

// Each typed Make call is paired with its getter. The printed forms prove which kind was made, as
// types 12, 16 and 17 all carry a short and would otherwise look alike.
TEST_F(ValuesTest, TypedServicesKeepTheirRecords) {
  const HostWordPair pair{{0xDEADBEEF, 7}};
  const int16_t shorts[] = {-3, 4, 5};
  const HostQuad quad{{1, 0, 0, 0}};
  HostValue v11, v12, v16, v17, v18, v19;
  ASSERT_EQ(host.miscValues()->MakeType11Value(&pair, &v11), kStatusOk);
  ASSERT_EQ(host.miscValues()->MakeType12Value(&shorts[0], &v12), kStatusOk);
  ASSERT_EQ(host.miscValues()->MakeType16Value(&shorts[1], &v16), kStatusOk);
  ASSERT_EQ(host.miscValues()->MakeType17Value(&shorts[2], &v17), kStatusOk);
  ASSERT_EQ(host.longValues()->MakeType18Value(&quad, &v18), kStatusOk);
  ASSERT_EQ(host.doubleValues()->MakeType19Value(-1.25, &v19), kStatusOk);
  // The first word has its top bit set and prints as 3735928559, so the words of the pair are
  // unsigned.
  EXPECT_EQ(host.print(v11), "pair11(3735928559, 7)");
  EXPECT_EQ(host.print(v12), "short12(-3)");
  EXPECT_EQ(host.print(v16), "short16(4)");
  EXPECT_EQ(host.print(v17), "short17(5)");
  EXPECT_EQ(host.print(v18), "quad18(x\"01000000\")");
  EXPECT_EQ(host.print(v19), "double19(-1.25)");

  HostWordPair pairBack{};
  int16_t s12 = 0, s16 = 0, s17 = 0;
  HostQuad quadBack{};
  double d = 0;
  EXPECT_EQ(host.miscValues()->GetType11Record(&v11, &pairBack), kStatusOk);
  EXPECT_EQ(host.miscValues()->GetType12Value(&v12, &s12), kStatusOk);
  EXPECT_EQ(host.miscValues()->GetType16Value(&v16, &s16), kStatusOk);
  EXPECT_EQ(host.miscValues()->GetType17Value(&v17, &s17), kStatusOk);
  EXPECT_EQ(host.longValues()->GetType18Value(&v18, &quadBack), kStatusOk);
  EXPECT_EQ(host.doubleValues()->GetType19Value(&v19, &d), kStatusOk);
  EXPECT_EQ(std::memcmp(&pairBack, &pair, sizeof pair), 0);
  EXPECT_EQ(s12, -3);
  EXPECT_EQ(s16, 4);
  EXPECT_EQ(s17, 5);
  EXPECT_EQ(std::memcmp(&quadBack, &quad, sizeof quad), 0);
  EXPECT_EQ(d, -1.25);

  // A getter of another kind's value fails.
  EXPECT_NE(host.miscValues()->GetType12Value(&v16, &s12), kStatusOk);
  // Type 12 and type 19 both hold a number, but the getter refuses the other kind instead of
  // converting it.
  EXPECT_NE(host.doubleValues()->GetType19Value(&v12, &d), kStatusOk);

  for (HostValue* v : {&v11, &v12, &v16, &v17, &v18, &v19}) host.release(*v);
}

TEST_F(ValuesTest, Type5HandsOutACopyType20ItsOwnHandle) {
  HostValue five = host.parse("media5(x\"0a0b0c\")");
  HostValue twenty = host.parse("media20(x\"01\")");
  // Taken after both values exist, so the count already includes the handle inside each of them.
  // The later checks are relative to it.
  const int64_t handlesBefore = host.ledger().counts().liveHandles;

  HostHandle copy = nullptr, again = nullptr;
  ASSERT_EQ(host.mediaValues()->GetType5Handle(&five, &copy), kStatusOk);
  ASSERT_EQ(host.mediaValues()->GetType5Handle(&five, &again), kStatusOk);
  EXPECT_NE(copy, again);  // a new handle each time, the caller's to free
  EXPECT_EQ(host.memory()->HandleSize(copy), 3u);
  EXPECT_EQ(std::memcmp(*copy, "\x0a\x0b\x0c", 3), 0);
  // Two calls added two handles. The caller has to free both, and they are separate from the one
  // the value keeps.
  EXPECT_EQ(host.ledger().counts().liveHandles, handlesBefore + 2);
  EXPECT_EQ(host.memory()->FreeHandle(copy), kStatusOk);
  EXPECT_EQ(host.memory()->FreeHandle(again), kStatusOk);

  HostHandle own = nullptr, same = nullptr;
  ASSERT_EQ(host.mediaValues()->GetType20Handle(&twenty, &own), kStatusOk);
  ASSERT_EQ(host.mediaValues()->GetType20Handle(&twenty, &same), kStatusOk);
  EXPECT_EQ(own, same);  // the value's own: the host keeps it
  EXPECT_EQ(host.ledger().counts().liveHandles, handlesBefore);
  // The handle belongs to the value, so the host refuses to free it and records one misuse. A
  // caller must treat handles of type 5 and type 20 differently.
  EXPECT_NE(host.memory()->FreeHandle(own), kStatusOk);
  EXPECT_EQ(host.ledger().takeMisuses().size(), 1u);

  host.release(five);
  host.release(twenty);
  // Releasing the two values frees the handle inside each, which brings the count to two below the
  // starting mark.
  EXPECT_EQ(host.ledger().counts().liveHandles, handlesBefore - 2);
}

TEST_F(ValuesTest, AValueMadeFromAHandleOwnsIt) {
  // Type 5 hands out copies and type 20 its own handle, but both take over the handle they are
  // made from, so the same steps run for each.
  for (bool twenty : {false, true}) {
    HostHandle handle = host.memory()->NewHandle(2);
    ASSERT_NE(handle, nullptr);
    // A handle points to a pointer to the bytes, so it takes one dereference to reach the two
    // bytes to fill.
    std::memcpy(*handle, "\x01\x02", 2);
    HostValue value;
    const HostStatus status = twenty ? host.mediaValues()->MakeType20ValueFromHandle(handle, &value)
                                     : host.mediaValues()->MakeType5ValueFromHandle(handle, &value);
    ASSERT_EQ(status, kStatusOk);
    EXPECT_EQ(host.print(value), twenty ? "media20(x\"0102\")" : "media5(x\"0102\")");
    // Freeing it now would pull it from under the value.
    EXPECT_NE(host.memory()->FreeHandle(handle), kStatusOk);
    // Exactly one misuse is expected on the second pass too, so the one taken on the first pass
    // must not be reported again.
    EXPECT_EQ(host.ledger().takeMisuses().size(), 1u);
    host.release(value);  // frees the handle
  }
}

}  // namespace
