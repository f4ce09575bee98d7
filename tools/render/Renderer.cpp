#include "Renderer.h"

#include "DemoLoop.h"
#include "InputFiles.h"
#include "LearnFromFiles.h"
#include "OutputMeter.h"
#include "ParameterText.h"
#include "RenderFiles.h"
#include "RenderOptions.h"
#include "Timelines.h"

#include "core/StateEnvelope.h"
#include "core/ZoreVizuroProcessor.h"
#include "engine/DspMath.h"
#include "engine/HitMidi.h"
#include "engine/OutputTargets.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

#ifndef VOXTRAM_VERSION
 #define VOXTRAM_VERSION "0.0.0"
#endif

namespace voxtram::render
{
namespace
{
// Where a render's samples come from: a file, or the demo loop in memory.
class Source
{
public:
    virtual ~Source() = default;
    virtual double sampleRate() const = 0;
    virtual int channels() const = 0;
    virtual juce::int64 length() const = 0;
    // Fills `block` from `position` on (zeros past the end).
    virtual void read (juce::AudioBuffer<float>& block, juce::int64 position) = 0;
};

// The frames the file really holds, whatever its header promised.
class FileSource : public Source
{
public:
    FileSource (std::unique_ptr<juce::AudioFormatReader> r, juce::int64 held) : reader (std::move (r)), frames (held) { }
    double sampleRate() const override { return reader->sampleRate; }
    int channels() const override { return (int) reader->numChannels; }
    juce::int64 length() const override { return frames; }
    void read (juce::AudioBuffer<float>& block, juce::int64 position) override
    {
        const int n = (int) juce::jlimit ((juce::int64) 0, (juce::int64) block.getNumSamples(), frames - position);
        block.clear();

        if (n > 0)
            reader->read (&block, 0, n, position, true, true);
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 frames;
};

class BufferSource : public Source
{
public:
    BufferSource (juce::AudioBuffer<float> b, double sr) : buffer (std::move (b)), rate (sr) { }
    double sampleRate() const override { return rate; }
    int channels() const override { return buffer.getNumChannels(); }
    juce::int64 length() const override { return buffer.getNumSamples(); }
    void read (juce::AudioBuffer<float>& block, juce::int64 position) override
    {
        block.clear();
        const int n = (int) juce::jlimit ((juce::int64) 0, (juce::int64) block.getNumSamples(), length() - position);

        for (int c = 0; c < block.getNumChannels() && n > 0; ++c)
            block.copyFrom (c, 0, buffer, c, (int) position, n);
    }

private:
    juce::AudioBuffer<float> buffer;
    double rate;
};

std::string describeChannels (int channels)
{
    return channels == 1 ? "mono" : "stereo";
}

std::string formatDb (float db, const char* unit)
{
    return db <= -100.0f ? std::string ("-inf ") + unit : juce::String (db, 1).toStdString() + " " + unit;
}

void applySettings (ZoreVizuroProcessor& p, const RenderOptions& o)
{
    if (o.preset == "factory")
        p.applyFactoryPreset();

    if (! o.stateFile.empty())
    {
        juce::MemoryBlock block;
        const auto file = fileFromArgument (o.stateFile);

        if (! file.existsAsFile() || ! file.loadFileAsData (block))
            throw Failure { damagedState, "cannot read the state file " + o.stateFile };

        if (decodeStateBlock (block.getData(), (int) block.getSize()) == nullptr)
            throw Failure { damagedState, o.stateFile + " is not a VOXTRAM state block (damaged or foreign)" };

        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    for (const auto& s : o.settings)
        if (const auto problem = setParameterFromText (p.apvts, s.id, s.value); ! problem.empty())
            throw Failure { usageError, problem };
}

std::unique_ptr<Source> openSource (const RenderOptions& o, juce::AudioFormatManager& formats, std::ostream& err)
{
    if (o.demo)
        return std::make_unique<BufferSource> (makeDemoLoop (48000.0), 48000.0);

    const auto file = fileFromArgument (o.input);

    if (file.isDirectory())
        throw Failure { badInput, "input " + o.input + " is a folder, not an audio file" };

    if (! file.existsAsFile())
        throw Failure { badInput, "input " + o.input + " does not exist" };

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        throw Failure { badInput, "cannot read " + o.input + ": " + whyUnreadable (file) };

    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw Failure { badInput, o.input + " has " + std::to_string (reader->numChannels) + " channels; mono or stereo only" };

    if (reader->sampleRate < 8000.0 || reader->sampleRate > 192000.0)
        throw Failure { badInput,
                        o.input + " runs at " + std::to_string ((int) reader->sampleRate) + " Hz; 8000 to 192000 Hz only" };

    const auto held = measureHeldAudio (file, *reader);
    const auto seconds = [&] (juce::int64 frames)
    {
        return juce::String ((double) frames / reader->sampleRate, 2).toStdString();
    };

    if (held.damaged)
        throw Failure { badInput, o.input + " is damaged: decoding fails " + seconds (held.damagedAt) + " s in" };

    if (held.frames <= 0)
        throw Failure { badInput, o.input + " holds no audio" };

    if (held.frames < held.promised)
        err << "voxtram-render: " << o.input << " ends after " << seconds (held.frames) << " s though its header promises "
            << seconds (held.promised) << " s; rendering what it holds\n";

    return std::make_unique<FileSource> (std::move (reader), held.frames);
}

juce::AudioFormat* outputFormat (const RenderOptions& o, juce::AudioFormatManager& formats, const juce::File& target)
{
    const auto extension = target.getFileExtension().toLowerCase();
    auto* format = extension == ".wav"    ? formats.findFormatForFileExtension ("wav")
                   : extension == ".flac" ? formats.findFormatForFileExtension ("flac")
                                          : nullptr;

    if (format == nullptr)
        throw Failure { outputRefused, "output " + o.output + " must end in .wav or .flac" };

    return format;
}

// CALIBRATE and ANALYZE over the start of the input (looped when shorter),
// as the editor's buttons would run them; their choices go into the parameters.
void runAssistants (ZoreVizuroProcessor& p, Source& source, const RenderOptions& o, std::ostream& err)
{
    p.prepareToPlay (source.sampleRate(), o.blockSize);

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
        p.processBlock (block, midi);
        position = source.length() > 0 ? (position + o.blockSize) % source.length() : 0;

        if (fed > 0 && ! p.calibrating.load() && ! p.analyzing.load())
            break;
    }

    p.applyPendingParameterWrites();

    // What was not chosen says why, rather than printing the defaults.
    const bool bypassed = p.apvts.getRawParameterValue ("bypass")->load() > 0.5f;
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

    if (o.calibrate)
    {
        if (const auto why = whyNothing (p.calibrateNoInput.load(), p.calibrateDone.load()); ! why.empty())
            err << "voxtram-render: CALIBRATE " << why << "; nothing was chosen, settings unchanged\n";
        else if (! o.quiet)
            err << "CALIBRATE: gate " << p.calibrateResult.gate.load() << ", loudness " << p.calibrateResult.loudness.load()
                << ", smart " << p.calibrateResult.smart.load() << "\n";
    }

    if (o.analyze)
    {
        if (const auto why = whyNothing (p.analyzeNoInput.load(), p.analyzeDone.load()); ! why.empty())
            err << "voxtram-render: ANALYZE " << why << "; nothing was chosen, settings unchanged\n";
        else if (! o.quiet)
            err << "ANALYZE: ceiling " << p.analyzeResult.ceiling.load() << " dB, attack " << p.analyzeResult.attack.load()
                << ", sustain " << p.analyzeResult.sustain.load() << "\n";
    }
}

struct RenderReport
{
    juce::int64 frames = 0;
    double seconds = 0.0, wallSeconds = 0.0;
    OutputFigures figures; // of the output as written
    std::optional<double> normalizedByDb;
    std::array<int, 5> hits {};
    std::vector<TimelineHit> timeline; // every hit heard, in order
};

void drawProgress (std::ostream& err, double fraction)
{
    const int width = 40, filled = (int) (fraction * width);
    err << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), ' ') << "] "
        << (int) (fraction * 100.0) << "%" << std::flush;
}

// Renders the whole source into `writer`, compensating the reported latency
// so the output lines up with the input, then the tail.
RenderReport renderInto (ZoreVizuroProcessor& p, Source& source, juce::AudioFormatWriter* writer, const RenderOptions& o,
                         std::ostream& err)
{
    const double fs = source.sampleRate();
    const int channels = source.channels();
    p.prepareToPlay (fs, o.blockSize);

    // Without a file to read back, the figures are taken as the audio comes.
    OutputMeter meter (fs, channels);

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
        p.processBlock (block, midi);

        // The latency is known once the first block has run; the output
        // starts that many samples late, so that many are dropped.
        if (toSkip < 0)
            toSkip = p.getLatencySamples();

        // Every hit heard, by its class (a bypassed block hears none), where
        // its sound starts in the input.
        if (const auto* detector = p.getHitDetector(); detector != nullptr && p.hitCount.load() != hitsCounted)
        {
            for (int h = 0; h < detector->numBlockHits(); ++h)
            {
                const auto& hit = detector->blockHit (h);

                if (hit.hitClass > 0 && hit.hitClass < 5)
                {
                    ++report.hits[(size_t) hit.hitClass];
                    report.timeline.push_back ({ hit.onsetSample, hit.hitClass, velocityForPeak (hit.peakDb) });
                }
            }

            hitsCounted = p.hitCount.load();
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

        juce::AudioBuffer<float> out (block.getArrayOfWritePointers(), channels, start, n);

        if (writer != nullptr && ! writer->writeFromAudioSampleBuffer (out, 0, n))
            throw Failure { renderFailed, "writing the output failed (disk full?)" };

        if (writer == nullptr)
            meter.add (out, n);

        written += n;

        if (showProgress && (position / o.blockSize) % 64 == 0)
            drawProgress (err, (double) written / (double) wanted);
    }

    if (showProgress)
    {
        drawProgress (err, 1.0);
        err << "\n";
    }

    report.frames = written;
    report.seconds = (double) written / fs;
    report.wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    if (writer == nullptr)
        report.figures = meter.finish();
    return report;
}

// The render in full at 32-bit float, measured, then written once more with
// one gain onto the target loudness, as far as the ceiling allows in true peak.
RenderReport renderNormalized (ZoreVizuroProcessor& p, Source& source, juce::AudioFormat& format, const juce::File& target,
                               const RenderOptions& o, std::ostream& err)
{
    const int targetIndex = p.getChoiceIndex ("outputtarget", 4);

    if (! o.targetLufs && targetIndex == 0)
        throw Failure { usageError, "--normalize with the output target \"Custom\" needs --target LUFS" };

    const double wantedLufs = o.targetLufs ? *o.targetLufs : (double) outputTarget (targetIndex).targetLufs;
    const double ceilingDb = std::min ((double) outputTarget (targetIndex).ceilingOffsetDb,
                                       (double) p.apvts.getRawParameterValue ("limiterceiling")->load());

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
            [&] (juce::AudioFormatWriter& writer) { report = renderInto (p, source, &writer, o, err); }, o.output);

        const auto before = OutputMeter::measureFile (unscaled);
        double gainDb = 0.0;

        if (! std::isfinite (before.loudnessLufs))
        {
            err << "voxtram-render: the output is too quiet to measure (below -70 LUFS); it is written as rendered\n";
        }
        else
        {
            gainDb = wantedLufs - before.loudnessLufs;

            if (std::isfinite (before.truePeakDb) && before.truePeakDb + gainDb > ceilingDb)
            {
                gainDb = ceilingDb - before.truePeakDb;
                err << "voxtram-render: normalized to " << juce::String (before.loudnessLufs + gainDb, 1) << " LUFS, "
                    << juce::String (wantedLufs - (before.loudnessLufs + gainDb), 1) << " LU under " << juce::String (wantedLufs, 1)
                    << " LUFS, so that its true peak stays at the " << juce::String (ceilingDb, 1) << " dBTP ceiling\n";
            }
        }

        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (unscaled.createInputStream().release(), true));

        if (reader == nullptr)
            throw Failure { renderFailed, "cannot read back the render for normalizing" };

        const float gain = (float) std::pow (10.0, gainDb / 20.0);
        writeAudioFileSafely (
            target, format, source.sampleRate(), source.channels(), o.bits,
            [&] (juce::AudioFormatWriter& writer)
            {
                juce::AudioBuffer<float> block (source.channels(), 8192);
                for (juce::int64 at = 0; at < reader->lengthInSamples; at += block.getNumSamples())
                {
                    const int n = (int) std::min<juce::int64> (block.getNumSamples(), reader->lengthInSamples - at);
                    reader->read (&block, 0, n, at, true, true);
                    block.applyGain (0, n, gain);
                    if (! writer.writeFromAudioSampleBuffer (block, 0, n))
                        throw Failure { renderFailed, "writing the output failed (is the disk full?)" };
                }
            },
            o.output);

        reader.reset();
        done();
        report.figures = OutputMeter::measureFile (target);
        report.normalizedByDb = gainDb;
        return report;
    }
    catch (...)
    {
        done();
        throw;
    }
}

int render (const RenderOptions& o, std::ostream& out, std::ostream& err)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    ZoreVizuroProcessor p;

    if (o.listParams)
    {
        out << listParameters (p.apvts);
        return ok;
    }

    applySettings (p, o);
    const auto source = openSource (o, formats, err);

    // Every file the run reads, and every one it writes: no output may be
    // an input or another output, nor replace a file without --force.
    std::vector<NamedFile> inputs, outputs;

    if (! o.demo)
        inputs.push_back ({ "the input", o.input });

    if (! o.stateFile.empty())
        inputs.push_back ({ "the state file", o.stateFile });

    for (const auto& request : o.learn)
        for (const auto& file : request.files)
            inputs.push_back ({ "a recording to learn from", file });

    const NamedFile named[] = { { "output", o.output },         { "the state to save", o.saveStateFile },
                                { "the hits file", o.hitsFile }, { "the MIDI file", o.midiFile },
                                { "the label track", o.labelsFile } };

    for (const auto& file : named)
        if (! file.path.empty())
            outputs.push_back (file);

    const auto target = fileFromArgument (o.output);
    auto* format = o.output.empty() ? nullptr : outputFormat (o, formats, target);

    for (size_t i = 0; i < outputs.size(); ++i)
    {
        auto others = outputs;
        others.erase (others.begin() + (long) i);
        checkOutputFile (outputs[i], inputs, others, o.force);
    }

    if (! o.learn.empty())
        learnFromFiles (p, o.learn, o.blockSize, formats);

    // The demo shows the strip as a performer has taught it, unless a state
    // or recordings bring learned hits of their own.
    if (o.demo && o.stateFile.empty() && o.learn.empty())
        teachDemoSounds (p, source->sampleRate(), o.blockSize);

    if (o.calibrate || o.analyze)
        runAssistants (p, *source, o, err);

    RenderReport report;

    if (format == nullptr)
    {
        report = renderInto (p, *source, nullptr, o, err);
    }
    else if (! o.normalize)
    {
        writeAudioFileSafely (
            target, *format, source->sampleRate(), source->channels(), o.bits,
            [&] (juce::AudioFormatWriter& writer) { report = renderInto (p, *source, &writer, o, err); }, o.output);
        report.figures = OutputMeter::measureFile (target); // as any meter reads the file
    }
    else
    {
        report = renderNormalized (p, *source, *format, target, o, err);
    }

    const double fs = source->sampleRate();
    const auto writeText = [] (const std::string& path, const std::string& text)
    {
        writeFileSafely (fileFromArgument (path), text.data(), text.size());
    };

    if (! o.hitsFile.empty())
        writeText (o.hitsFile, hitsCsv (report.timeline, fs));

    if (! o.labelsFile.empty())
        writeText (o.labelsFile, labelTrack (report.timeline, fs));

    if (! o.midiFile.empty())
    {
        const auto smf = standardMidiFile (report.timeline, fs);
        writeFileSafely (fileFromArgument (o.midiFile), smf.getData(), smf.getSize());
    }

    if (! o.saveStateFile.empty())
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        writeFileSafely (fileFromArgument (o.saveStateFile), state.getData(), state.getSize());
    }

    if (! o.quiet)
    {
        const auto& h = report.hits;
        const auto& f = report.figures;
        out << (o.demo ? std::string ("demo loop") : o.input) << " -> " << (o.output.empty() ? std::string ("(no audio file)") : o.output)
            << ": " << juce::String (report.seconds, 1)
            << " s at " << (int) source->sampleRate() << " Hz, " << describeChannels (source->channels()) << "\n"
            << "realtime factor " << juce::String (report.seconds / std::max (1.0e-9, report.wallSeconds), 1) << "x\n"
            << "integrated loudness " << formatDb ((float) f.loudnessLufs, "LUFS")
            << (f.channels == 1 ? " (" + formatDb ((float) (f.loudnessLufs + 3.0103), "LUFS") + " played on two speakers)" : std::string())
            << ", true peak " << formatDb ((float) f.truePeakDb, "dBTP") << ", peak sample " << formatDb ((float) f.samplePeakDb, "dBFS")
            << "\n"
            << (report.normalizedByDb ? "normalized by " + juce::String (*report.normalizedByDb, 1).toStdString() + " dB\n"
                                      : std::string())
            << "hits: Kick " << h[1] << ", Snare " << h[2] << ", Hi-hat " << h[3] << ", Inward K " << h[4] << "\n";
    }

    return ok;
}
} // namespace

int runRenderer (const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const auto parsed = parseCommandLine (arguments);

    if (! parsed.options)
    {
        err << "voxtram-render: " << parsed.error << "\n";
        return usageError;
    }

    const auto& o = *parsed.options;

    if (o.help)
    {
        out << usageText();
        return ok;
    }

    if (o.version)
    {
        out << "voxtram-render " << VOXTRAM_VERSION << "\n";
        return ok;
    }

    try
    {
        return render (o, out, err);
    }
    catch (const Failure& f)
    {
        err << "voxtram-render: " << f.message << "\n";
        return f.code;
    }
}

} // namespace voxtram::render
