/*
 * Names annotated sounds from simple spectra without running the hit detector, as a yardstick for
 * the engine's own naming. Each annotated hit is moved to its steepest nearby rise and turned into
 * a print there, which is either taught to a Naming or named by one and counted into a Tally.
 * evaluateSession does this up to twice for a scored recording, once taught from the takes or
 * phrase and once from the recording's own first half. Taught and tested prints compare only when
 * both were made with the same `seconds`.
 */
#include "Reference.h"

#include "engine/hits/RealFft.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace voxtram::hiteval::reference
{
namespace
{
constexpr double lowestHz = 60.0, highestHz = 16000.0;
constexpr int fftSize = 8192; // 80 ms at up to 96 kHz; 10 ms finely padded for the lowest bands

} // namespace

size_t steepestRise (const std::vector<float>& x, double fs, double annotated)
{
    const auto width = std::max<size_t> (1, (size_t) std::lround (0.001 * fs));
    const auto annotatedAt = std::min (x.size(), (size_t) std::max (0.0, annotated * fs));
    // Each step compares the millisecond from i with the one before it, so the limits leave a
    // width free at both ends: i - width can't fall below zero nor i + width pass the end. At 44.1
    // kHz the width is 44 samples, and an annotation at 1 s searches from about 43218 to 45423.
    const auto from = std::max (width, (size_t) std::max (0.0, (annotated - 0.02) * fs));
    const auto to = std::min (x.size() > width ? x.size() - width : 0, (size_t) std::max (0.0, (annotated + 0.03) * fs));

    // An annotation past the end, or a very short recording, leaves nothing to search; the
    // annotated place is kept, clipped to the length.
    if (to <= from)
        return annotatedAt;

    // Sums of squares from from - width on: the millisecond starting at i
    // holds sums[i + width - base] - sums[i - base].
    const auto base = from - width;
    std::vector<double> sums (to + width - base + 1, 0.0);

    for (size_t i = base; i < to + width; ++i)
        sums[i - base + 1] = sums[i - base] + (double) x[i] * x[i];

    const auto energy = [&] (size_t i)
    {
        return std::max (0.0, sums[i + width - base] - sums[i - base]);
    };

    // In dB floored 60 dB under the loudest millisecond, so that a rise out
    // of digital silence or hiss is measured against the sound, not nothing.
    double loudest = 0.0;

    for (size_t i = base; i < to; ++i)
        loudest = std::max (loudest, energy (i));

    // The second floor keeps the logarithm finite when the whole stretch is digital silence.
    const double floor = std::max (loudest * 1.0e-6, 1.0e-30);
    size_t best = annotatedAt;
    double bestRise = -1.0e30;

    for (size_t i = from; i < to; ++i)
    {
        const double rise = std::log (std::max (floor, energy (i)) / std::max (floor, energy (i - width)));

        // Strictly greater, so equal rises keep the earliest. In digital silence each rise is 0
        // and `from` comes back, not the annotated place.
        if (rise > bestRise)
        {
            bestRise = rise;
            best = i;
        }
    }

    return best;
}

Print printAt (const std::vector<float>& x, double fs, size_t start, double seconds)
{
    // At least 2 samples and at most the transform's size: 10 ms at 44.1 kHz is 441 samples, and
    // the rest of `frame` stays zero.
    const auto length =
        std::clamp ((size_t) std::lround (std::min (seconds, longestWindowSeconds) * fs), (size_t) 2, (size_t) fftSize);
    std::vector<float> frame ((size_t) fftSize, 0.0f), power ((size_t) fftSize / 2 + 1);
    double mean = 0.0;

    for (size_t i = 0; i < length; ++i)
        mean += start + i < x.size() ? x[start + i] : 0.0f;

    mean /= (double) length;
    int crossings = 0;
    float previous = 0.0f;

    // Hann-windowed after the offset is taken away; zero crossings of the
    // plain samples.
    for (size_t i = 0; i < length; ++i)
    {
        const float v = (float) ((start + i < x.size() ? x[start + i] : 0.0f) - mean);

        if (i > 0 && (v >= 0.0f) != (previous >= 0.0f))
            ++crossings;

        previous = v;
        const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * ((double) i + 0.5) / (double) length);
        frame[i] = (float) (v * w);
    }

    RealFft fft;
    fft.prepare (fftSize);
    fft.powerSpectrum (frame.data(), power.data());

    std::array<double, numBands> bands {};
    double total = 0.0, weighted = 0.0;
    // At 44.1 kHz the padded bins lie 5.4 Hz apart, so the lowest band (60 to 85 Hz) gets four of
    // them; the bare 441 samples would give 100 Hz bins and leave it empty.
    const double binHz = fs / fftSize;
    const double ratio = std::pow (highestHz / lowestHz, 1.0 / numBands);

    for (size_t k = 1; k < power.size(); ++k)
    {
        const double hz = (double) k * binHz;

        if (hz < lowestHz || hz >= std::min (highestHz, 0.5 * fs))
            continue;

        // Each band's upper edge is about 1.418 times its lower one. 1000 Hz gives 2.813 / 0.349 =
        // 8.06, so band 8. The limit catches rounding just under the top edge.
        const auto band = std::min (numBands - 1, (int) std::floor (std::log (hz / lowestHz) / std::log (ratio)));
        bands[(size_t) band] += power[k];
        total += power[k];
        weighted += hz * power[k];
    }

    Print p {};
    // Scales with the total, so a louder copy of a sound gives the same bands. An empty band comes
    // out near log (1e-9) = -20.7 instead of minus infinity, and pure silence gives log (1/16) =
    // -2.77 in all bands.
    const double tiny = std::max (total, 1.0e-30) * 1.0e-9;

    for (int b = 0; b < numBands; ++b)
        p[(size_t) b] = (float) std::log ((bands[(size_t) b] + tiny) / (total + numBands * tiny));

    p[numBands] = (float) (total > 0.0 ? weighted / total : 0.0);
    p[numBands + 1] = (float) (crossings / ((double) length / fs));
    return p;
}

std::vector<Example> examplesOf (const std::vector<float>& x, double fs, const std::vector<AnnotatedHit>& hits, double from,
                                 double to, double seconds)
{
    std::vector<Example> out;

    for (const auto& h : hits)
        if (h.startSeconds >= from && h.startSeconds < to)
            out.push_back ({ printAt (x, fs, steepestRise (x, fs, h.startSeconds), seconds), h.hitClass });

    return out;
}

// Works out each feature's mean and spread from the raw prints first, and only then standardises
// the examples in place; name() puts an unknown print through the same mean and scale. Without
// this the centroid, in hertz, would drown the log bands in the distance.
Naming::Naming (std::vector<Example> taught) : examples (std::move (taught))
{
    if (examples.empty())
        return;

    for (int f = 0; f < size; ++f)
    {
        double sum = 0.0, squares = 0.0;

        for (const auto& e : examples)
            sum += e.print[(size_t) f];

        const double m = sum / (double) examples.size();

        for (const auto& e : examples)
            squares += (e.print[(size_t) f] - m) * (e.print[(size_t) f] - m);

        const double sd = std::sqrt (squares / (double) examples.size());
        mean[(size_t) f] = (float) m;
        // A feature that hardly varies, as when a single sound was taught, keeps its own units
        // rather than being divided by almost nothing.
        scale[(size_t) f] = sd > 1.0e-6 ? (float) sd : 1.0f;
    }

    for (auto& e : examples)
        e.print = standardised (e.print);
}

Print Naming::standardised (const Print& p) const
{
    Print z {};

    for (size_t f = 0; f < p.size(); ++f)
        z[f] = (p[f] - mean[f]) / scale[f];

    return z;
}

int Naming::name (const Print& print) const
{
    if (examples.empty())
        return 0;

    const auto z = standardised (print);
    std::vector<std::pair<double, int>> byDistance;

    for (const auto& e : examples)
    {
        double d = 0.0;

        // Squared distance is enough, as only the order matters.
        for (size_t f = 0; f < z.size(); ++f)
            d += (z[f] - e.print[f]) * (z[f] - e.print[f]);

        byDistance.push_back ({ d, e.hitClass });
    }

    // Fewer than three taught sounds all get a vote.
    const auto k = std::min ((size_t) neighbours, byDistance.size());
    std::partial_sort (byDistance.begin(), byDistance.begin() + (long) k, byDistance.end());
    std::array<int, 5> votes {};

    for (size_t i = 0; i < k; ++i)
        ++votes[(size_t) std::clamp (byDistance[i].second, 0, 4)];

    // Starting from the nearest and asking for strictly more votes is what settles ties: classes
    // 2, 1, 3 by distance stay 2, while 2, 1, 1 become 1.
    int best = byDistance.front().second;

    for (int c = 1; c <= 4; ++c)
        if (votes[(size_t) c] > votes[(size_t) best])
            best = c;

    return best;
}

void score (const Naming& naming, const std::vector<Example>& sounds, Tally& tally)
{
    for (const auto& s : sounds)
    {
        // Rows are the annotated class, columns the name given. Column 0 is there for an untaught
        // naming, though evaluateSession scores only taught ones.
        ++tally.confusion[(size_t) std::clamp (s.hitClass, 1, 3)][(size_t) std::clamp (naming.name (s.print), 0, 4)];
        ++tally.found;
    }
}

SessionFigures evaluateSession (const Session& session, juce::AudioFormatManager& formats, double seconds)
{
    SessionFigures figures;
    std::vector<Example> fromTakes;

    for (const auto& takes : session.takes)
        for (const auto& take : takes)
        {
            const auto audio = readAudio (take.audio, formats);
            const auto e = examplesOf (audio.samples, audio.sampleRate, take.hits, 0.0, 1.0e30, seconds);
            fromTakes.insert (fromTakes.end(), e.begin(), e.end());
        }

    // The phrase stands in only when the takes of all three classes together gave no example.
    if (fromTakes.empty() && session.hasPhrase())
    {
        const auto audio = readAudio (session.phrase.audio, formats);
        fromTakes = examplesOf (audio.samples, audio.sampleRate, session.phrase.hits, 0.0, 1.0e30, seconds);
    }

    const Naming taught (std::move (fromTakes));

    for (const auto& recording : session.scored)
    {
        const auto audio = readAudio (recording.audio, formats);

        if (audio.samples.empty())
            continue;

        // A sound belongs to the half its start lies in, so none is both taught and scored. In a
        // 60 s recording a hit at 29.9 s teaches and one at 30 s is scored.
        const double half = 0.5 * (double) audio.samples.size() / audio.sampleRate;
        const Naming fromFirstHalf (examplesOf (audio.samples, audio.sampleRate, recording.hits, 0.0, half, seconds));

        // With nothing to learn from, nothing is scored (as LEARN with no takes).
        if (taught.taught())
            score (taught, examplesOf (audio.samples, audio.sampleRate, recording.hits, 0.0, 1.0e30, seconds), figures.fromTakes);

        if (fromFirstHalf.taught())
            score (fromFirstHalf, examplesOf (audio.samples, audio.sampleRate, recording.hits, half, 1.0e30, seconds),
                   figures.fromPlaying);
    }

    return figures;
}

} // namespace voxtram::hiteval::reference
