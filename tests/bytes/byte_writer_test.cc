// ByteWriter and ByteReader: little-endian integers round the trip, and a write or read that
// does not fit fails without moving the cursor or touching the bytes.
#include "bytes/byte_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "bytes/byte_reader.h"

namespace tindlebox {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ByteWriterTest, WritesLittleEndianFieldsInOrder) {
  std::array<std::uint8_t, 2 + 4 + 8 + 3 + 2> buffer{};
  ByteWriter out(buffer);
  std::span<std::uint8_t> taken;
  ASSERT_TRUE(out.write_u16(0x0102));
  ASSERT_TRUE(out.write_u32(0x03040506));
  ASSERT_TRUE(out.write_u64(0x0708090a0b0c0d0e));
  ASSERT_TRUE(out.write_bytes(std::array<std::uint8_t, 3>{0xaa, 0xbb, 0xcc}));
  ASSERT_TRUE(out.take(2, &taken));
  EXPECT_EQ(out.remaining(), 0u);
  taken[0] = 0xee;
  taken[1] = 0xff;
  EXPECT_EQ(Bytes(buffer.begin(), buffer.end()),
            (Bytes{0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 0x0e, 0x0d, 0x0c, 0x0b, 0x0a, 0x09, 0x08,
                   0x07, 0xaa, 0xbb, 0xcc, 0xee, 0xff}));
}

TEST(ByteWriterTest, AWriteThatDoesNotFitChangesNothing) {
  std::array<std::uint8_t, 3> buffer = {0x11, 0x22, 0x33};
  ByteWriter out(buffer);
  std::span<std::uint8_t> taken;
  EXPECT_FALSE(out.write_u32(0));
  EXPECT_FALSE(out.write_u64(0));
  EXPECT_FALSE(out.write_bytes(std::array<std::uint8_t, 4>{}));
  EXPECT_FALSE(out.take(4, &taken));
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(out.remaining(), 3u);
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 3>{0x11, 0x22, 0x33}));
  // Exactly what is left still fits, and an empty write fits anywhere.
  EXPECT_TRUE(out.write_u16(0xabcd));
  EXPECT_FALSE(out.write_u16(0));
  EXPECT_TRUE(out.write_bytes({}));
  EXPECT_TRUE(out.take(1, &taken));
  EXPECT_TRUE(out.take(0, &taken));
  EXPECT_EQ(out.remaining(), 0u);
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 3>{0xcd, 0xab, 0x33}));
}

TEST(ByteReaderTest, ReadsBackWhatTheWriterWrote) {
  std::array<std::uint8_t, 2 + 4 + 8 + 2 + 1> buffer{};
  ByteWriter out(buffer);
  ASSERT_TRUE(out.write_u16(0xfffe));
  ASSERT_TRUE(out.write_u32(0x80000001));
  ASSERT_TRUE(out.write_u64(0xfedcba9876543210));
  ASSERT_TRUE(out.write_bytes(std::array<std::uint8_t, 3>{1, 2, 3}));

  ByteReader in(buffer);
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::uint64_t u64 = 0;
  std::array<std::uint8_t, 2> pair{};
  std::span<const std::uint8_t> rest;
  ASSERT_TRUE(in.read_u16(&u16));
  ASSERT_TRUE(in.read_u32(&u32));
  ASSERT_TRUE(in.read_u64(&u64));
  ASSERT_TRUE(in.read_array(&pair));
  EXPECT_EQ(u16, 0xfffe);
  EXPECT_EQ(u32, 0x80000001u);
  EXPECT_EQ(u64, 0xfedcba9876543210u);
  EXPECT_EQ(pair, (std::array<std::uint8_t, 2>{1, 2}));
  // One byte left: wider reads fail and leave it in place.
  EXPECT_FALSE(in.read_u16(&u16));
  EXPECT_FALSE(in.read_array(&pair));
  EXPECT_FALSE(in.read_bytes(2, &rest));
  EXPECT_EQ(u16, 0xfffe);
  EXPECT_EQ(in.remaining(), 1u);
  ASSERT_TRUE(in.read_bytes(1, &rest));
  EXPECT_EQ(Bytes(rest.begin(), rest.end()), Bytes{3});
  EXPECT_EQ(in.remaining(), 0u);
}

}  // namespace
}  // namespace tindlebox
