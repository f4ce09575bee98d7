#pragma once

namespace voxtram
{

// The true-peak interpolator of BS.1770-4 (Annex 2): a 48-tap low-pass at
// four times the rate, as four phases of 12 taps. Dotted with a window of 12
// input samples, oldest first, phase p gives the signal (7 - 2p) / 8 of the
// way from window[5] to window[6]: the four points between those two
// samples. The exact values the standard prints, each a multiple of 2^-13.
struct TruePeakFilter
{
    static constexpr int factor = 4, taps = 12, before = 5; // window[before] .. window[before + 1]

    static constexpr float phases[factor][taps] = {
        { 0.0017089843750f, 0.0109863281250f, -0.0196533203125f, 0.0332031250000f, -0.0594482421875f, 0.1373291015625f,
          0.9721679687500f, -0.1022949218750f, 0.0476074218750f, -0.0266113281250f, 0.0148925781250f, -0.0083007812500f },
        { -0.0291748046875f, 0.0292968750000f, -0.0517578125000f, 0.0891113281250f, -0.1665039062500f, 0.4650878906250f,
          0.7797851562500f, -0.2003173828125f, 0.1015625000000f, -0.0582275390625f, 0.0330810546875f, -0.0189208984375f },
        { -0.0189208984375f, 0.0330810546875f, -0.0582275390625f, 0.1015625000000f, -0.2003173828125f, 0.7797851562500f,
          0.4650878906250f, -0.1665039062500f, 0.0891113281250f, -0.0517578125000f, 0.0292968750000f, -0.0291748046875f },
        { -0.0083007812500f, 0.0148925781250f, -0.0266113281250f, 0.0476074218750f, -0.1022949218750f, 0.9721679687500f,
          0.1373291015625f, -0.0594482421875f, 0.0332031250000f, -0.0196533203125f, 0.0109863281250f, 0.0017089843750f },
    };

    // The most a point can exceed the largest sample of its window: the
    // largest sum of a phase's magnitudes (a little over 2).
    static float largestGain() noexcept
    {
        float most = 0.0f;

        for (const auto& phase : phases)
        {
            float sum = 0.0f;

            for (const float h : phase)
                sum += h < 0.0f ? -h : h;

            most = most > sum ? most : sum;
        }

        return most;
    }

    // The largest magnitude of the four points between window[before] and
    // window[before + 1].
    static float largestBetween (const float* window) noexcept
    {
        float largest = 0.0f;

        for (const auto& phase : phases)
        {
            float v = 0.0f;

            for (int j = 0; j < taps; ++j)
                v += window[j] * phase[j];

            largest = largest > (v < 0.0f ? -v : v) ? largest : (v < 0.0f ? -v : v);
        }

        return largest;
    }
};

} // namespace voxtram
