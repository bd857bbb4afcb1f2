// The model files' byte codec: values against their byte sequences written
// out by hand, and every stored value loads back bit for bit.
#include "common/little_endian.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>

using namespace common;

namespace {

TEST(LittleEndian, ValuesHaveTheirLowByteFirst) {
  struct Case32 {
    uint32_t value;
    std::array<uint8_t, 4> bytes;
  };
  const Case32 cases32[] = {
      {0x00000003u, {0x03, 0x00, 0x00, 0x00}},
      {0x12345678u, {0x78, 0x56, 0x34, 0x12}},
      {0xFFFFFF88u, {0x88, 0xFF, 0xFF, 0xFF}},  // -120, the negated offset of a surface header
      {0x80000000u, {0x00, 0x00, 0x00, 0x80}},
  };
  for (const Case32& c : cases32) {
    SCOPED_TRACE(c.value);
    std::array<uint8_t, 4> stored{};
    StoreLittle32(stored.data(), c.value);
    EXPECT_EQ(stored, c.bytes);
    EXPECT_EQ(LoadLittle32(c.bytes.data()), c.value);
  }

  std::array<uint8_t, 2> shortBytes{};
  StoreLittle16(shortBytes.data(), 0xBEEF);
  EXPECT_EQ(shortBytes, (std::array<uint8_t, 2>{0xEF, 0xBE}));
  EXPECT_EQ(LoadLittle16(shortBytes.data()), 0xBEEF);

  std::array<uint8_t, 4> floatBytes{};
  StoreLittleFloat(floatBytes.data(), 1.0f);  // 0x3F800000
  EXPECT_EQ(floatBytes, (std::array<uint8_t, 4>{0x00, 0x00, 0x80, 0x3F}));
  EXPECT_EQ(LoadLittleFloat(floatBytes.data()), 1.0f);
}

TEST(LittleEndian, FloatsComeBackBitForBit) {
  const float values[] = {-0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                          std::bit_cast<float>(0x7FC00123u), -123.456f};
  for (float value : values) {
    uint8_t bytes[4];
    StoreLittleFloat(bytes, value);
    EXPECT_EQ(std::bit_cast<uint32_t>(LoadLittleFloat(bytes)), std::bit_cast<uint32_t>(value));
  }
}

}  // namespace
