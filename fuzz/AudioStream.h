#pragma once

// Byte format of the audio-path fuzz input, read front to back; bytes past
// the end read as zero. The seed writer uses the same definitions.
//
//   op byte % 4:
//   configure   channels byte (odd: mono), rate byte (% rates), u16 largest block (% 10001)
//   hostChange  parameter byte (% 15), kind byte:
//                 even: f32 normalised value, any bits
//                 odd:  u16 normalised value in 0..1
//   coreChange  parameter byte (% 15), kind byte:
//                 even: f64 plain value, any bits, straight into the core's setter
//                 odd:  u16 position inside the parameter's range
//   block       u16 frames (% 10001), flags byte (bit 0: 64-bit), count byte (1 + % 16),
//               then count sample values, each a kind byte (% 4) and its payload:
//                 0: f64, any bits   1: u16 in -1000..1000   2: u16 in -1..1   3: zero

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace audio_stream
{
enum Op : std::uint8_t { configure = 0, hostChange = 1, coreChange = 2, block = 3 };
enum SampleKind : std::uint8_t { anyBits = 0, loud = 1, unit = 2, zero = 3 };

constexpr int maxFrames = 10000;
constexpr double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 };
constexpr int numRates = int (sizeof (rates) / sizeof (rates[0]));

class Reader
{
public:
    Reader (const std::uint8_t* d, std::size_t n) : data (d), size (n) {}

    bool atEnd() const { return pos >= size; }

    std::uint8_t u8() { return pos < size ? data[pos++] : 0; }
    std::uint16_t u16() { return std::uint16_t (u8() | (u8() << 8)); }
    std::uint32_t u32() { return std::uint32_t (u16()) | (std::uint32_t (u16()) << 16); }
    std::uint64_t u64() { return std::uint64_t (u32()) | (std::uint64_t (u32()) << 32); }

    float f32()
    {
        const auto bits = u32();
        float v;
        std::memcpy (&v, &bits, sizeof v);
        return v;
    }

    double f64()
    {
        const auto bits = u64();
        double v;
        std::memcpy (&v, &bits, sizeof v);
        return v;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

class Writer
{
public:
    Writer& u8 (std::uint8_t v) { bytes.push_back (v); return *this; }
    Writer& u16 (std::uint16_t v) { return u8 (std::uint8_t (v & 0xff)).u8 (std::uint8_t (v >> 8)); }
    Writer& u32 (std::uint32_t v) { return u16 (std::uint16_t (v & 0xffff)).u16 (std::uint16_t (v >> 16)); }
    Writer& u64 (std::uint64_t v) { return u32 (std::uint32_t (v & 0xffffffffu)).u32 (std::uint32_t (v >> 32)); }

    Writer& f32 (float v)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof v);
        return u32 (bits);
    }

    Writer& f64 (double v)
    {
        std::uint64_t bits;
        std::memcpy (&bits, &v, sizeof v);
        return u64 (bits);
    }

    std::vector<std::uint8_t> bytes;
};
}
