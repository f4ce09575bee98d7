/*
 * Runs a sine through a set-up and analyses the left output after the settling time.
 */
#include "ToneRun.h"

#include "Measures.h"
#include "Signals.h"

#include <cmath>

namespace voxtram::soundcheck
{
ToneFigures toneThrough (const Setup& setup, double hz, double dbfs, double sampleRate)
{
    const int n = analysisLength (sampleRate);
    const auto start = (size_t) (settleSeconds * sampleRate);
    // With 0.75 Hz bins, 1000 Hz becomes 999.75 Hz, the centre of bin 1333.
    const double binHz = sampleRate / n, coherent = std::round (hz / binHz) * binHz;
    const auto out = runStrip (setup, { sampleRate, 512, {} },
                               sine (coherent, dbfs, sampleRate, start + (size_t) n + (size_t) (tailSeconds * sampleRate)));
    return analyseTone (out.left, coherent, sampleRate, start, n);
}

} // namespace voxtram::soundcheck
