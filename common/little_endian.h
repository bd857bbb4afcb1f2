// The byte order of the model files: least significant byte first, on any
// host. One pair of routines per width stores a value into bytes and loads
// it back; the writers, the model file readers and the compiler's up-to-date
// check all go through them.
#ifndef COMMON_LITTLE_ENDIAN_H_
#define COMMON_LITTLE_ENDIAN_H_

#include <bit>
#include <cstdint>

namespace common {

// Stores value into bytes[0..1], low byte first.
inline void StoreLittle16(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

// The value stored in bytes[0..1], low byte first.
inline uint16_t LoadLittle16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Stores value into bytes[0..3], low byte first.
inline void StoreLittle32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The value stored in bytes[0..3], low byte first.
inline uint32_t LoadLittle32(const uint8_t* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Stores the IEEE single-precision bits of value into bytes[0..3].
inline void StoreLittleFloat(uint8_t* bytes, float value) { StoreLittle32(bytes, std::bit_cast<uint32_t>(value)); }

// The float whose IEEE single-precision bits are stored in bytes[0..3].
inline float LoadLittleFloat(const uint8_t* bytes) { return std::bit_cast<float>(LoadLittle32(bytes)); }

}  // namespace common

#endif  // COMMON_LITTLE_ENDIAN_H_
