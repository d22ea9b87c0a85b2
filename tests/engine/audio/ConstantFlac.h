#pragma once
// FLAC streams written by hand from constant frames: a few bytes per frame decode to any number
// of samples, so a file of some kilobytes holds minutes at any rate. 16-bit samples, frames of a
// fixed size, every subframe one constant value.
#include <algorithm>
#include <cstdint>
#include <string>

namespace orrery::test {

namespace detail {

inline std::uint8_t flacCrc8(const std::string& bytes, std::size_t from)
{
    std::uint8_t crc = 0;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc ^= static_cast<std::uint8_t>(bytes[i]);
        for (int b = 0; b < 8; ++b)
            crc = static_cast<std::uint8_t>((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

inline std::uint16_t flacCrc16(const std::string& bytes, std::size_t from)
{
    std::uint16_t crc = 0;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc = static_cast<std::uint16_t>(crc ^ (static_cast<std::uint8_t>(bytes[i]) << 8));
        for (int b = 0; b < 8; ++b)
            crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1);
    }
    return crc;
}

// Big-endian, the `bits` low bits of v, appended bit by bit.
struct BitWriter {
    std::string bytes;
    int used = 8;  // bits used in the last byte

    void put(std::uint64_t v, int bits)
    {
        for (int b = bits - 1; b >= 0; --b) {
            if (used == 8) {
                bytes.push_back('\0');
                used = 0;
            }
            if (((v >> b) & 1u) != 0)
                bytes.back() = static_cast<char>(bytes.back() | (0x80 >> used));
            ++used;
        }
    }
};

} // namespace detail

// A stream whose header claims `claimedFrames` (0: unknown) and whose frames hold `heldFrames`,
// every sample of every channel `value`.
inline std::string constantFlac(std::uint32_t rate, int channels, std::int64_t heldFrames, std::int64_t claimedFrames,
                                std::int16_t value = 1000)
{
    constexpr int kBlock = 65535;
    detail::BitWriter w;
    w.put('f', 8), w.put('L', 8), w.put('a', 8), w.put('C', 8);
    w.put(1, 1), w.put(0, 7), w.put(34, 24);  // the last block: STREAMINFO
    w.put(16, 16), w.put(kBlock, 16), w.put(0, 24), w.put(0, 24);
    w.put(rate, 20), w.put(static_cast<std::uint64_t>(channels - 1), 3), w.put(15, 5);
    w.put(static_cast<std::uint64_t>(claimedFrames), 36);
    for (int k = 0; k < 16; ++k)
        w.put(0, 8);  // no MD5
    std::string out = std::move(w.bytes);

    for (std::int64_t at = 0, number = 0; at < heldFrames; at += kBlock, ++number) {
        const auto frames = static_cast<std::uint32_t>(std::min<std::int64_t>(kBlock, heldFrames - at));
        const std::size_t start = out.size();
        detail::BitWriter h;
        h.put(0x3FFE, 14), h.put(0, 1), h.put(0, 1);           // sync, fixed block size
        h.put(7, 4), h.put(0, 4);                              // size at the end, rate from the header
        h.put(static_cast<std::uint64_t>(channels - 1), 4), h.put(0, 3), h.put(0, 1);  // independent channels
        if (number < 0x80) {
            h.put(static_cast<std::uint64_t>(number), 8);
        } else if (number < 0x800) {
            h.put(0xC0 | (number >> 6), 8), h.put(0x80 | (number & 0x3F), 8);
        } else {
            h.put(0xE0 | (number >> 12), 8), h.put(0x80 | ((number >> 6) & 0x3F), 8), h.put(0x80 | (number & 0x3F), 8);
        }
        h.put(frames - 1, 16);
        out += h.bytes;
        out.push_back(static_cast<char>(detail::flacCrc8(out, start)));
        for (int c = 0; c < channels; ++c) {
            out.push_back('\0');  // a constant subframe
            out.push_back(static_cast<char>(static_cast<std::uint16_t>(value) >> 8));
            out.push_back(static_cast<char>(value & 0xFF));
        }
        const std::uint16_t crc = detail::flacCrc16(out, start);
        out.push_back(static_cast<char>(crc >> 8));
        out.push_back(static_cast<char>(crc & 0xFF));
    }
    return out;
}

} // namespace orrery::test
