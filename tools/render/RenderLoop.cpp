#include "RenderLoop.h"

#include "ParameterText.h"
#include "RenderFiles.h"
#include "WriteBehind.h"

#include "core/parameters/ParameterIds.h"
#include "core/strip/StateEnvelope.h"
#include "engine/hits/HitMidi.h"
#include "engine/maths/DspMath.h"
#include "engine/output/OutputTargets.h"

#include <chrono>
#include <unistd.h>

namespace voxtram::render
{
namespace
{
void drawProgress (std::ostream& err, double fraction)
{
    const int width = 40, filled = (int) (fraction * width);
    err << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), ' ') << "] "
        << (int) (fraction * 100.0) << "%" << std::flush;
}
} // namespace

void applySettings (ChannelStrip& p, const RenderOptions& o, std::ostream& err)
{
    if (o.preset == "factory")
        p.applyFactoryPreset();

    if (! o.stateFile.empty())
    {
        const auto block = readInputFile (o.stateFile, "the state file");
        const auto root = decodeStateBlock (block.getData(), (int) block.getSize());

        if (root == nullptr)
            throw Failure { damagedState, o.stateFile + " is not a VOXTRAM state block (damaged or foreign)" };

        // Another program's tree, or VOXTRAM's under another root, would
        // load as the defaults and say nothing.
        if (kindOfState (*root) == StateKind::foreign)
            throw Failure { damagedState, o.stateFile + " is not a VOXTRAM state: its root is <"
                                              + root->getTagName().toStdString()
                                              + ">, and it holds none of VOXTRAM's parameters" };

        for (const auto& unread : p.restoreState (block.getData(), (int) block.getSize()).unread)
            err << "voxtram-render: " << o.stateFile << ": " << unread.id << "'s value \"" << unread.text
                << "\" is no number; its default " << unread.defaultValue << " is used\n";
    }

    for (const auto& s : o.settings)
        if (const auto problem = setParameterFromText (p.parameters(), s.id, s.value); ! problem.empty())
            throw Failure { usageError, problem };
}

// CALIBRATE and ANALYZE over the start of the input (looped when shorter),
// as the editor's buttons would run them; their choices go into the parameters.
void runAssistants (ChannelStrip& p, Source& source, const RenderOptions& o, std::ostream& err)
{
    p.prepare (source.sampleRate(), o.blockSize, stripChannels);

    if (o.calibrate)
        p.startCalibration();

    if (o.analyze)
        p.startAnalysis();

    juce::AudioBuffer<float> block (source.channels(), o.blockSize);
    juce::MidiBuffer midi;
    juce::int64 position = 0;
    const auto longest = (juce::int64) (6.0 * source.sampleRate());

    for (juce::int64 fed = 0; fed < longest; fed += o.blockSize)
    {
        source.read (block, position);
        p.process (block, midi, stripChannels);
        position = source.length() > 0 ? (position + o.blockSize) % source.length() : 0;

        if (fed > 0 && ! p.calibrating.load() && ! p.analyzing.load())
            break;
    }

    p.applyPendingParameterWrites();

    // What was not chosen says why, rather than printing the defaults.
    const bool bypassed = p.parameters().getRawParameterValue (ids::bypass)->load() > 0.5f;
    const auto whyNothing = [&] (bool noInput, bool done) -> std::string
    {
        if (bypassed)
            return "did not run: bypass is on";
        if (noInput)
            return "heard no input (nothing above -80 dBFS)";
        if (! done)
            return "did not finish on this input";
        return {};
    };

    // An input shorter than an assistant's window is heard again and again
    // to fill it: what it chose rests on that much audio, and the user is told.
    const double heldSeconds = (double) source.length() / std::max (1.0, source.sampleRate());
    const auto sayIfLooped = [&] (const char* name, double windowSeconds)
    {
        if (heldSeconds < windowSeconds)
            err << "voxtram-render: " << name << " listens for " << windowSeconds << " s but the input holds "
                << juce::String (heldSeconds, 2) << " s, heard again and again; its choice rests on that\n";
    };

    if (o.calibrate)
    {
        if (const auto why = whyNothing (p.calibrateNoInput.load(), p.calibrateDone.load()); ! why.empty())
        {
            err << "voxtram-render: CALIBRATE " << why << "; nothing was chosen, settings unchanged\n";
        }
        else
        {
            sayIfLooped ("CALIBRATE", 4.0);

            if (! o.quiet)
                err << "CALIBRATE: gate " << p.calibrateResult.gate.load() << ", loudness " << p.calibrateResult.loudness.load()
                    << ", smart " << p.calibrateResult.smart.load() << "\n";
        }
    }

    if (o.analyze)
    {
        if (const auto why = whyNothing (p.analyzeNoInput.load(), p.analyzeDone.load()); ! why.empty())
        {
            err << "voxtram-render: ANALYZE " << why << "; nothing was chosen, settings unchanged\n";
        }
        else
        {
            sayIfLooped ("ANALYZE", 5.0);

            if (! o.quiet)
                err << "ANALYZE: ceiling " << p.analyzeResult.ceiling.load() << " dB, attack " << p.analyzeResult.attack.load()
                    << ", sustain " << p.analyzeResult.sustain.load() << "\n";
        }
    }
}

// Gives the hits whose settled peak became known their velocity from it.
void settleVelocities (const HitDetector& detector, std::vector<TimelineHit>& timeline)
{
    for (int s = 0; s < detector.numBlockSettled(); ++s)
    {
        const auto& settled = detector.blockSettled (s);

        // The hits settle in the order they were heard: look from the end.
        for (auto hit = timeline.rbegin(); hit != timeline.rend(); ++hit)
            if (hit->number == settled.number)
            {
                hit->velocity = velocityForPeak (settled.peakDb);
                break;
            }
    }
}

// Renders the whole source into `writer`, compensating the reported latency
// so the output lines up with the input, then the tail.
RenderReport renderInto (ChannelStrip& p, Source& source, juce::AudioFormatWriter* writer, const RenderOptions& o,
                         std::ostream& err)
{
    const double fs = source.sampleRate();
    const int channels = source.channels();
    p.prepare (fs, o.blockSize, stripChannels);

    // No one watches the strip's own true-peak display here: the summary
    // reads the file as written.
    if (auto* engine = p.getEngine())
        engine->showTruePeak (false);

    // The figures are taken as the audio is written, as the file will hold it.
    OutputMeter meter (fs, channels);
    const int writtenBits = writer == nullptr || writer->isFloatingPoint() ? 32 : writer->getBitsPerSample();
    WriteBehind output (writer, meter, channels, writtenBits);

    RenderReport report;
    const juce::int64 wanted = source.length() + (juce::int64) std::llround (o.tailSeconds * fs);
    const bool showProgress = ! o.quiet && isatty (STDERR_FILENO) && source.length() > (juce::int64) (5.0 * fs);
    juce::AudioBuffer<float> block (channels, o.blockSize);
    juce::MidiBuffer midi;
    juce::int64 position = 0, written = 0, toSkip = -1;
    uint32_t hitsCounted = 0;
    const auto started = std::chrono::steady_clock::now();

    while (written < wanted)
    {
        block.setSize (channels, o.blockSize, false, false, true);
        source.read (block, position);
        position += o.blockSize;
        p.process (block, midi, stripChannels);

        // The latency is known once the first block has run; the output
        // starts that many samples late, so that many are dropped.
        if (toSkip < 0)
            toSkip = p.reportedLatency();

        // Every hit heard, by its class (a bypassed block hears none), where
        // its sound starts in the input; its velocity from its settled peak
        // once that is known.
        if (const auto* detector = p.getHitDetector(); detector != nullptr)
        {
            if (p.hitCount.load() != hitsCounted)
            {
                for (int h = 0; h < detector->numBlockHits(); ++h)
                {
                    const auto& hit = detector->blockHit (h);

                    if (hit.hitClass > 0 && hit.hitClass < 5)
                    {
                        ++report.hits[(size_t) hit.hitClass];
                        report.timeline.push_back (
                            { hit.onsetSample, hit.hitClass, velocityForPeak (hit.velocityDb), hit.number });
                    }
                }

                hitsCounted = p.hitCount.load();
            }

            settleVelocities (*detector, report.timeline);
        }

        int start = 0, n = o.blockSize;

        if (toSkip > 0)
        {
            start = (int) std::min<juce::int64> (toSkip, n);
            toSkip -= start;
            n -= start;
        }

        n = (int) std::min<juce::int64> (n, wanted - written);

        if (n <= 0)
            continue;

        output.add (juce::AudioBuffer<float> (block.getArrayOfWritePointers(), channels, start, n), n);
        written += n;

        if (showProgress && (position / o.blockSize) % 64 == 0)
            drawProgress (err, (double) written / (double) wanted);
    }

    source.checkUnchanged();
    output.finish();

    if (showProgress)
    {
        drawProgress (err, 1.0);
        err << "\n";
    }

    // Hits still settling at the end take the peak heard so far.
    if (auto* detector = p.getHitDetector())
    {
        detector->settleRemaining();
        settleVelocities (*detector, report.timeline);
    }

    report.frames = written;
    report.seconds = (double) written / fs;
    report.wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    report.figures = meter.finish();
    return report;
}

// The render in full at 32-bit float, measured, then written once more with
// one gain onto the target loudness, as far as the ceiling allows in true peak.
RenderReport renderNormalized (ChannelStrip& p, Source& source, juce::AudioFormat& format, const juce::File& target,
                               const RenderOptions& o, std::ostream& err)
{
    const int targetIndex = p.getChoiceIndex (ids::outputtarget, 4);

    if (! o.targetLufs && targetIndex == 0)
        throw Failure { usageError, "--normalize with the output target \"Custom\" needs --target LUFS" };

    const double wantedLufs = o.targetLufs ? *o.targetLufs : (double) outputTarget (targetIndex).targetLufs;
    const double ceilingDb = std::min ((double) outputTarget (targetIndex).ceilingOffsetDb,
                                       (double) p.parameters().getRawParameterValue (ids::limiterceiling)->load());

    const auto unscaled = temporaryFor (target.getSiblingFile (target.getFileName() + ".unscaled"));
    registerTemporary (unscaled);
    const auto done = [&]
    {
        unscaled.deleteFile();
        unregisterTemporary (unscaled);
    };

    try
    {
        RenderReport report;
        juce::WavAudioFormat wav;
        writeAudioTo (
            unscaled, wav, source.sampleRate(), source.channels(), 32,
            [&] (juce::AudioFormatWriter& writer)
            {
            report = renderInto (p, source, &writer, o, err);
            },
            o.output);

        const auto before = report.figures; // of the render as the 32-bit float file holds it
        double gainDb = 0.0;

        if (! std::isfinite (before.loudnessLufs))
        {
            err << "voxtram-render: the output is too quiet to measure (below -70 LUFS); it is written as rendered\n";
        }
        else
        {
            gainDb = wantedLufs - before.loudnessLufs;

            // The higher of the two true-peak readings holds the ceiling.
            const double truePeakDb = std::max (before.truePeakDb, before.truePeak8xDb);

            if (std::isfinite (truePeakDb) && truePeakDb + gainDb > ceilingDb)
            {
                gainDb = ceilingDb - truePeakDb;
                err << "voxtram-render: normalized to " << juce::String (before.loudnessLufs + gainDb, 1) << " LUFS, "
                    << juce::String (wantedLufs - (before.loudnessLufs + gainDb), 1) << " LU under "
                    << juce::String (wantedLufs, 1) << " LUFS, so that its true peak stays at the " << juce::String (ceilingDb, 1)
                    << " dBTP ceiling\n";
            }
        }

        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (unscaled.createInputStream().release(), true));

        if (reader == nullptr)
            throw Failure { renderFailed, "cannot read back the render for normalizing" };

        const float gain = (float) std::pow (10.0, gainDb / 20.0);
        OutputMeter meter (source.sampleRate(), source.channels());
        writeAudioTo (
            target, format, source.sampleRate(), source.channels(), o.bits,
            [&] (juce::AudioFormatWriter& writer)
            {
            juce::AudioBuffer<float> block (source.channels(), 8192);
            for (juce::int64 at = 0; at < reader->lengthInSamples; at += block.getNumSamples())
            {
                const int n = (int) std::min<juce::int64> (block.getNumSamples(), reader->lengthInSamples - at);
                reader->read (&block, 0, n, at, true, true);
                block.applyGain (0, n, gain);
                meter.addAsWritten (block, n, writer.isFloatingPoint() ? 32 : writer.getBitsPerSample());
                if (! writer.writeFromAudioSampleBuffer (block, 0, n))
                    throw Failure { renderFailed, "writing the output failed (is the disk full?)" };
            }
            },
            o.output);

        reader.reset();
        done();
        report.figures = meter.finish();
        report.normalizedByDb = gainDb;
        return report;
    }
    catch (...)
    {
        done();
        throw;
    }
}

} // namespace voxtram::render
