#pragma once

// Test sounds for the host tests, which cannot share the unit tests' fixtures.

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

// A burst of noise around 1.2 kHz (two band-passes in a row), as a snare's
// "k" is: what the untaught hit engine calls a Snare.
inline std::vector<float> snareLikeBursts (double rate, int bursts, double spacingSeconds)
{
    juce::Random random (12);
    std::vector<float> x ((size_t) (rate * spacingSeconds * (bursts + 1)), 0.0f);
    const double w = juce::MathConstants<double>::twoPi * 1200.0 / rate, q = 1.0;
    const double alpha = std::sin (w) / (2.0 * q), a0 = 1.0 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos (w) / a0, a2 = (1.0 - alpha) / a0;

    for (int b = 0; b < bursts; ++b)
    {
        const auto start = (size_t) (rate * spacingSeconds * (b + 0.5));
        double state[2][4] {};

        for (size_t i = 0; i < (size_t) (0.15 * rate) && start + i < x.size(); ++i)
        {
            double v = random.nextDouble() * 2.0 - 1.0;

            for (auto& s : state) // x1, x2, y1, y2
            {
                const double y = b0 * v + b2 * s[1] - a1 * s[2] - a2 * s[3];
                s[1] = s[0];
                s[0] = v;
                s[3] = s[2];
                s[2] = y;
                v = y;
            }

            x[start + i] = (float) (1.5 * v * std::exp (-(double) i / (0.03 * rate)));
        }
    }

    return x;
}
