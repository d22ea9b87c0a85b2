#pragma once
// One shared sine cycle of 4097 floats: entry i = sin(2 pi i / 4096) for i = 0..4096, the last a
// guard (float of sin(2 pi), practically 0) so a reader interpolating between i and i + 1 with
// i <= 4095 never leaves the table. Built on the first call; safe to read from any thread,
// including the audio thread.
namespace orrery::dsp::detail {

inline constexpr int kSinTableSize = 4096;

const float* sinTable();

} // namespace orrery::dsp::detail
