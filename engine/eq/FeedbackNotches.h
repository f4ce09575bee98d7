#pragma once

#include <array>
#include <cstddef>

namespace voxtram
{

// Anti-feedback notch centres for the notch choices: 0 for "Off", then the
// third-octave centres from 160 Hz to 8 kHz.
constexpr std::array<float, 19> notchFrequencies { 0.0f,    160.0f,  200.0f,  250.0f,  315.0f,  400.0f,  500.0f,
                                                   630.0f,  800.0f,  1000.0f, 1250.0f, 1600.0f, 2000.0f, 2500.0f,
                                                   3150.0f, 4000.0f, 5000.0f, 6300.0f, 8000.0f };

// 0 for "Off" and negative indices; indices past the list give the top entry.
constexpr float notchFrequency (int index) noexcept
{
    if (index < 0)
        return 0.0f;

    return notchFrequencies[index >= (int) notchFrequencies.size() ? notchFrequencies.size() - 1 : (std::size_t) index];
}

} // namespace voxtram
