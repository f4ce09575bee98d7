/*
 * Maps a peak level linearly onto velocities 1 to 127, so -20 dB gives 64.
 */
#include "engine/hits/HitVelocity.h"

#include <algorithm>
#include <cmath>

namespace voxtram
{

int velocityForPeak (float peakDb) noexcept
{
    // NaN and both infinities give 1, since clamping would let NaN reach lround.
    if (! std::isfinite (peakDb))
        return 1;

    return std::clamp ((int) std::lround (1.0 + 126.0 * (std::clamp (peakDb, -40.0f, 0.0f) + 40.0) / 40.0), 1, 127);
}

} // namespace voxtram
