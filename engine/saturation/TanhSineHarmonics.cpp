#include "engine/saturation/TanhSineHarmonics.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace voxtram
{
namespace
{
constexpr int steps = 128;
constexpr double pi = 3.14159265358979323846;

// b1 / t and b3 / t^3 at t = j / steps: both finite everywhere (1 and 1/12
// at t = 0, 4 / pi and 4 / (3 pi) at t = 1) and smooth enough to be read
// between the points along a straight line.
struct Table
{
    std::array<float, steps + 1> first {}, third {};
};

Table make()
{
    Table table;
    table.first[0] = 1.0f;
    table.third[0] = (float) (1.0 / 12.0);
    table.first[steps] = (float) (4.0 / pi);
    table.third[steps] = (float) (4.0 / (3.0 * pi));

    // bk = 4/pi times the integral over a quarter period of tanh (a sin p)
    // sin kp, by the midpoint rule: the integrand is periodic and smooth,
    // so 2048 points over the quarter hold it far below float's rounding
    // even where tanh is nearly a step (a = 127).
    constexpr int points = 2048;

    for (int j = 1; j < steps; ++j)
    {
        const double t = (double) j / steps, a = t / (1.0 - t);
        double b1 = 0.0, b3 = 0.0;

        for (int i = 0; i < points; ++i)
        {
            const double p = (i + 0.5) * (0.5 * pi) / points, shaped = std::tanh (a * std::sin (p));
            b1 += shaped * std::sin (p);
            b3 += shaped * std::sin (3.0 * p);
        }

        const double scale = 4.0 / pi * (0.5 * pi) / points;
        table.first[(size_t) j] = (float) (scale * b1 / t);
        table.third[(size_t) j] = (float) (scale * b3 / (t * t * t));
    }

    return table;
}

const Table& table() noexcept
{
    static const Table built = make();
    return built;
}
} // namespace

void TanhSineHarmonics::build() noexcept
{
    (void) table();
}

TanhSineHarmonics TanhSineHarmonics::at (float amplitude) noexcept
{
    const auto& tab = table();
    const float a = std::max (0.0f, amplitude), over = 1.0f / (1.0f + a);
    const float x = a * over * (float) steps;
    const int i = std::min ((int) x, steps - 1);
    const float f = x - (float) i;
    const float first = tab.first[(size_t) i] + f * (tab.first[(size_t) i + 1] - tab.first[(size_t) i]);
    const float third = tab.third[(size_t) i] + f * (tab.third[(size_t) i + 1] - tab.third[(size_t) i]);
    return { first * over, third * over * over * over };
}

} // namespace voxtram
