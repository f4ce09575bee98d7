/*
 * Builds the three EQ sections from decibel gains for one sample rate, with the peak and the high
 * shelf going through designedAt for their corner limit.
 */
#include "engine/eq/ThreeBandDesign.h"

#include <juce_dsp/juce_dsp.h>

namespace voxtram
{

ThreeBandDesign ThreeBandDesign::at (double fs, float lowDb, float midDb, float highDb) noexcept
{
    using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;
    ThreeBandDesign d;
    // The corner is used as it stands, so the rate has to be above 240 Hz.
    d.low = ArrayCoefficients::makeLowShelf (fs, 120.0f, 0.75f, dbToGain (lowDb));
    d.mid = designedAt (fs, 1250.0f,
                        [&] (float hz)
                        {
        return ArrayCoefficients::makePeakFilter (fs, hz, 0.9f, dbToGain (midDb));
    });
    d.high = designedAt (fs, 6200.0f,
                         [&] (float hz)
                         {
        return ArrayCoefficients::makeHighShelf (fs, hz, 0.72f, dbToGain (highDb));
    });
    return d;
}

} // namespace voxtram
