#include "Renderer.h"

#include "DemoLoop.h"
#include "LearnFromFiles.h"
#include "LearnFromLabels.h"
#include "OutputSet.h"
#include "ParameterText.h"
#include "RenderFiles.h"
#include "RenderLoop.h"
#include "RenderSummary.h"

#include "core/strip/ParameterSet.h"

#include <algorithm>
#include <chrono>
#include <sstream>

#ifndef VOXTRAM_VERSION
 #define VOXTRAM_VERSION "0.0.0"
#endif

namespace voxtram::render
{
namespace
{
// One hook for the whole process, kept between runs until setStageHook replaces it; null turns the
// reports off.
StageHook stageHook = nullptr;

void reached (const char* step)
{
    if (stageHook != nullptr)
        stageHook (step);
}

int render (const RenderOptions& o, std::ostream& out, std::ostream& err)
{
    const auto started = std::chrono::steady_clock::now();
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    ParameterSet parameters;
    ChannelStrip p { parameters };

    if (o.listParams)
    {
        out << listParameters (parameters);
        return ok;
    }

    applySettings (p, o, err);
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

    for (const auto& take : o.learnLabels)
    {
        inputs.push_back ({ "a recording to learn from", take.audio });
        inputs.push_back ({ "a label track to learn from", take.labels });
    }

    const NamedFile named[] = { { "output", o.output },
                                { "the state to save", o.saveStateFile },
                                { "the hits file", o.hitsFile },
                                { "the MIDI file", o.midiFile },
                                { "the label track", o.labelsFile } };

    for (const auto& file : named)
        if (! file.path.empty())
            outputs.push_back (file);

    const auto target = fileFromArgument (o.output);
    auto* format = o.output.empty() ? nullptr : outputFormat (formats, target, o.output);

    std::vector<OutputKind> kinds;

    for (size_t i = 0; i < outputs.size(); ++i)
    {
        auto others = outputs;
        others.erase (others.begin() + (long) i);
        kinds.push_back (checkOutputFile (outputs[i], inputs, others, o.force));
    }

    // What goes to the standard output leaves it to that output alone: the
    // summary and the run's reports go to the standard error then.
    const bool toStandardOutput = std::find (kinds.begin(), kinds.end(), OutputKind::standardOutput) != kinds.end();
    auto& said = toStandardOutput ? err : out;

    // Every output is written beside its target and put in place with the
    // others at the end: reserved now, so that a folder the run cannot
    // write in is found before anything renders.
    OutputSet staged (o.force, out);
    juce::File stagedAudio;

    for (size_t i = 0; i < outputs.size(); ++i)
    {
        const auto file = staged.stage (fileFromArgument (outputs[i].path), outputs[i].what + " " + outputs[i].path, kinds[i]);

        if (outputs[i].what == "output")
            stagedAudio = file;
    }

    reached ("staged");

    if (! o.learn.empty())
        learnFromFiles (p, o.learn, o.blockSize, formats);

    if (! o.learnLabels.empty())
    {
        std::ostringstream unsaid;
        learnFromLabels (p, o.learnLabels, o.blockSize, formats, o.quiet ? static_cast<std::ostream&> (unsaid) : said);
    }

    // The demo shows the strip as a performer has taught it, unless a state
    // or recordings bring learned hits of their own.
    if (o.demo && o.stateFile.empty() && o.learn.empty() && o.learnLabels.empty())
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
        writeAudioTo (
            stagedAudio, *format, source->sampleRate(), source->channels(), o.bits,
            [&] (juce::AudioFormatWriter& writer)
            {
            report = renderInto (p, *source, &writer, o, err);
            },
            o.output);
    }
    else
    {
        report = renderNormalized (p, *source, *format, stagedAudio, o, err);
    }

    reached ("rendered");

    const double fs = source->sampleRate();
    const auto writeText = [&] (const std::string& path, const std::string& text)
    {
        staged.write (fileFromArgument (path), text.data(), text.size());
    };

    if (! o.hitsFile.empty())
        writeText (o.hitsFile, hitsCsv (report.timeline, fs));

    if (! o.labelsFile.empty())
        writeText (o.labelsFile, labelTrack (report.timeline, fs));

    if (! o.midiFile.empty())
    {
        const auto smf = standardMidiFile (report.timeline, fs);
        staged.write (fileFromArgument (o.midiFile), smf.getData(), smf.getSize());
    }

    if (! o.saveStateFile.empty())
    {
        juce::MemoryBlock state;
        p.saveState (state);
        staged.write (fileFromArgument (o.saveStateFile), state.getData(), state.getSize());
    }

    reached ("written");
    staged.commit (
        []
        {
        reached ("placing");
    });
    reached ("committed");

    // The run's speed is the whole run's: reading, learning, rendering,
    // writing and measuring, every output in place.
    report.wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

    if (! o.quiet)
        said << renderSummary (o, report, source->sampleRate(), source->channels());

    return ok;
}
} // namespace

void setStageHook (StageHook hook)
{
    stageHook = hook;
}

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
        // The Failure carries its own exit code, so different causes can be told apart by the
        // caller.
        err << "voxtram-render: " << f.message << "\n";
        return f.code;
    }
}

} // namespace voxtram::render
