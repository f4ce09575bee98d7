#pragma once

namespace voxtram
{

// What tanh makes of a sine of amplitude a: tanh (a sin p) = b1 sin p +
// b3 sin 3p + b5 sin 5p + ..., of which the air exciter keeps the first two.
// Read from a table over t = a / (1 + a), which lays every amplitude on
// [0, 1]; within 2e-4 of the integrals.
struct TanhSineHarmonics
{
    float fundamental = 1.0f; // b1 / a: 1 at a = 0, 4 / (pi a) far above 1
    float third = 0.0f;       // b3 / a^3: 1/12 at a = 0, 4 / (3 pi a^3) far above 1

    static TanhSineHarmonics at (float amplitude) noexcept;

    // Builds the table once, off the audio thread (prepare calls it).
    static void build() noexcept;
};

} // namespace voxtram
