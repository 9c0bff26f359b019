// DllGetClassInfo: the class-info array in memory from the host's
// allocator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "file_bytes.h"
#include "host/exports.h"
#include "host_fixture.h"

namespace {

// GUIDs are in the platform's layout: data1, data2 and data3 in the
// machine's byte order (little-endian on every platform we build for),
// then the eight bytes of data4 as they stand.
constexpr const char* kGoldenRecords =
    // the class's record
    "1E 3C 7A 5B 24 9D 6B 4F A8 E3 2C 71 D0 B4 E9 5F "  // class id: the xtra's
    "80 00 04 01 "                                      // class version 0x01040080
    "01 00 00 00 00 00 00 00 C0 00 00 00 00 00 00 46 "  // the class-factory interface id
    "01 00 00 00 "                                      // its version: 1
    // the registration interface's record
    "1E 3C 7A 5B 24 9D 6B 4F A8 E3 2C 71 D0 B4 E9 5F "  // class id
    "80 00 04 01 "                                      // class version
    "03 78 3E AC 02 00 E5 8F 00 00 08 00 07 16 0D C3 "  // {AC3E7803-0002-8FE5-0000-080007160DC3}
    "80 00 04 01 "                                      // interface version 0x01040080
    // the scripting interface's record
    "1E 3C 7A 5B 24 9D 6B 4F A8 E3 2C 71 D0 B4 E9 5F "  // class id
    "80 00 04 01 "                                      // class version
    "B6 1F 40 AC 01 00 B0 F9 00 00 08 00 07 2C 63 26 "  // {AC401FB6-0001-F9B0-0000-0800072C6326}
    "80 00 04 01";                                      // interface version 0x01040080

constexpr size_t kRecordSize = 40;
ClassInfoRecord* const kUntouched = reinterpret_cast<ClassInfoRecord*>(0x5A5A5A50);

using ClassInfoTest = HostTest;

TEST_F(ClassInfoTest, WritesThreeRecordsAndANullTerminatorIntoOneAllocation) {
  ClassInfoRecord* records = kUntouched;
  ASSERT_EQ(DllGetClassInfo(host.allocator(), &records), kStatusOk);
  ASSERT_NE(records, nullptr);
  ASSERT_NE(records, kUntouched);
  EXPECT_EQ(host.log().lines(), std::vector<std::string>{"allocator.Allocate(160)"});

  const auto* bytes = reinterpret_cast<const uint8_t*>(records);
  EXPECT_EQ(hexBytes(Bytes(bytes, bytes + 3 * kRecordSize)),
            hexBytes(bytesFromHex(kGoldenRecords)));
  // The terminator: both ids null; its versions carry no meaning.
  const Bytes nullId(16, 0);
  EXPECT_EQ(Bytes(bytes + 3 * kRecordSize, bytes + 3 * kRecordSize + 16), nullId);
  EXPECT_EQ(Bytes(bytes + 3 * kRecordSize + 20, bytes + 3 * kRecordSize + 36), nullId);

  host.allocator()->Free(records);  // the host owns the array
}

TEST_F(ClassInfoTest, AnAllocatorThatGivesNothingIsOutOfMemoryWithNullStored) {
  host.faults().failOn("allocator.Allocate", 1);
  ClassInfoRecord* records = kUntouched;
  EXPECT_EQ(DllGetClassInfo(host.allocator(), &records), kStatusOutOfMemory);
  EXPECT_EQ(records, nullptr);
  EXPECT_EQ(host.log().names(), std::vector<std::string>{"allocator.Allocate"});
}

}  // namespace
