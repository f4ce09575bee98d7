// Each stage family on its own, 48 kHz stereo, blocks of 128.

#include "BenchSupport.h"

#include "engine/chain/StageSettings.h"
#include "engine/dynamics/MultibandDynamics.h"
#include "engine/dynamics/StereoGate.h"
#include "engine/dynamics/TransientShaper.h"
#include "engine/eq/EqPass.h"
#include "engine/eq/LinearPhaseKernel.h"
#include "engine/eq/ToneFilterBank.h"
#include "engine/filters/StereoHighPass.h"
#include "engine/filters/ThreeBandSplit.h"
#include "engine/hits/HitDetector.h"
#include "engine/meters/LoudnessMeter.h"
#include "engine/output/OutputLimiter.h"
#include "engine/output/OutputStage.h"
#include "engine/saturation/AirExciter.h"
#include "engine/saturation/BeastSaturation.h"
#include "engine/saturation/SubHarmonics.h"
#include "engine/space/FdnReverb.h"
#include "engine/space/WidthStage.h"
#include "reference/StraightBiquadSection.h"

using namespace voxtram;

namespace
{
// eqPass and transientShaper write this size out as 128 in their prepare calls, so a change here
// must be made there too. A pass through Programme's 65536 samples holds exactly 512 such blocks,
// so no samples are skipped before it starts again.
constexpr int blockSize = 128;

// Warms a prepared stage up, then times it block by block. The callable gets the buffer and must
// work on it in place. Whatever it does is timed, setting calls included, while what a benchmark
// does before calling this is not. Callables may capture locals by reference, since they run only
// within this call.
template <typename Process>
void runStage (benchmark::State& state, Process&& process, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, blockSize);
    // Needs as many channels as the buffer, because next() reads the signal's channel c for each
    // channel c of the block.
    bench::Programme programme (channels);

    // 1000 blocks of 128 are 128000 frames, about 2.67 s of programme, run untimed so that the
    // stage's state has left its starting values before the measuring begins.
    for (int i = 0; i < 1000; ++i)
    {
        programme.next (buffer);
        process (buffer);
    }

    for (auto _ : state)
    {
        // Refilled every time because the stage overwrites the buffer; otherwise it would be fed
        // its own output. The copy is timed, so every figure made here includes the same small
        // cost for it.
        programme.next (buffer);
        process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // One iteration is 128 frames, or 2.67 ms of sound. If it took 2.67 microseconds, the counters
    // would show about 20.8 ns per frame and 1000 times realtime.
    bench::reportFrames (state, blockSize);
}

// Turns on the cupped correction and gives the notches the same 6, 10 and 15 as the chain
// benchmark's heaviest load; all other parameters keep their defaults.
EngineParameters heavyTone()
{
    EngineParameters p;
    p.cupped = true;
    p.feedbackNotch = { 6, 10, 15 };
    return p;
}

void eqPass (benchmark::State& state)
{
    EqPass eq;
    eq.prepare ({ bench::sampleRate, 128, 2 });
    const auto p = heavyTone();
    // The macros are worked out once, outside the timing, unlike the tone targets and pass
    // settings, which the callable derives again for each block.
    const auto m = shapeMacros (p);

    runStage (state,
              [&] (juce::AudioBuffer<float>& b)
              {
        eq.setSettings (eqPassSettings (p, m, computeToneTargets (p, m), false));
        eq.updateCuppedLevel (true, 512);
        eq.process (b);
    });
}

// All eleven sections on both channels, as the engine runs them.
void toneBank (benchmark::State& state)
{
    ToneFilterBank bank;
    bank.prepare ({ bench::sampleRate, (juce::uint32) blockSize, 2 });
    // These values and the notches below are repeated in toneBankStraightforward's sections 0 to 3
    // and 8 to 10. Change both places together, or the two figures no longer compare the same
    // filters.
    bank.setTone (40.0, -2.0, 2600.0, 0.78, 3.0, 9000.0, 2.0);
    bank.setNotches (500.0, 1250.0, 4000.0, 16.0, -8.0, true);

    // Allocated once out here; makeCopyOf is told to avoid reallocating, so the timed blocks reuse
    // this memory.
    juce::AudioBuffer<float> harsh (2, blockSize);
    using Group = ToneFilterBank::Group;

    runStage (state,
              [&] (juce::AudioBuffer<float>& b)
              {
        float* l = b.getWritePointer (0);
        float* r = b.getWritePointer (1);
        const int n = b.getNumSamples();
        bank.processBlock (Group::cupped, l, r, n);
        bank.processBlock ({ Group::tone, Group::notches }, l, r, n);
        // The band is filtered on a copy, taken after the tone and notch sections, so that it
        // hears the corrected sound without replacing it.
        harsh.makeCopyOf (b, true);
        bank.processBlock (Group::harshBand, harsh.getWritePointer (0), harsh.getWritePointer (1), n);
        // A gain of 0.001 (-60 dB) makes the output depend on the band's result while hardly
        // changing the sound. The straightforward version mixes its band in with the same gain.
        b.addFrom (0, 0, harsh, 0, 0, n, 1.0e-3f);
        b.addFrom (1, 0, harsh, 1, 0, n, 1.0e-3f);
    });
}

// The sections as the defaults run them: the tone chain with the three
// notches passing through, then the detector's band on a copy.
void toneBankAtDefaults (benchmark::State& state)
{
    ToneFilterBank bank;
    bank.prepare ({ bench::sampleRate, (juce::uint32) blockSize, 2 });
    bank.setTone (40.0, -3.67, 2600.0, 0.78, 6.65, 11350.0, 5.1);
    // With the notch frequencies at zero the three sections pass the sound through, but their
    // group is still processed below. The cupped group is not called at all, so this figure is not
    // for the same work as toneBank's.
    bank.setNotches (0.0, 0.0, 0.0, 14.0, -6.5, true);

    juce::AudioBuffer<float> harsh (2, blockSize);
    using Group = ToneFilterBank::Group;

    runStage (state,
              [&] (juce::AudioBuffer<float>& b)
              {
        float* l = b.getWritePointer (0);
        float* r = b.getWritePointer (1);
        const int n = b.getNumSamples();
        bank.processBlock ({ Group::tone, Group::notches }, l, r, n);
        harsh.makeCopyOf (b, true);
        bank.processBlock (Group::harshBand, harsh.getWritePointer (0), harsh.getWritePointer (1), n);
        b.addFrom (0, 0, harsh, 0, 0, n, 1.0e-3f);
        b.addFrom (1, 0, harsh, 1, 0, n, 1.0e-3f);
    });
}

// The same eleven sections written the straightforward way.
void toneBankStraightforward (benchmark::State& state)
{
    constexpr double fs = bench::sampleRate;
    // Sections 0 to 3 are the tone chain, 4 to 6 the cupped correction, 7 the harsh band and 8 to
    // 10 the notches. The index does not give the running order: the loops below list that.
    reference::StraightBiquadSection s[11];
    s[0].setTarget (rbj::highPass (fs, 40.0, 0.707), 1.1, 1.0);
    s[1].setTarget (rbj::peak (fs, 320.0, 1.0, -2.0), 1.05, 1.0);
    s[2].setTarget (rbj::peak (fs, 2600.0, 0.78, 3.0), 1.09, 1.0);
    s[3].setTarget (rbj::highShelf (fs, 9000.0, 0.72, 2.0), 1.06, 1.0);
    s[4].setTarget (rbj::peak (fs, 350.0, 1.1, -6.0), 1.07, 1.0);
    s[5].setTarget (rbj::peak (fs, 2800.0, 0.9, 3.0), 1.08, 1.0);
    s[6].setTarget (rbj::highShelf (fs, 5000.0, 0.72, 5.0), 1.1, 1.0);
    s[7].setTarget (rbj::harshBandPass (fs), 1.0, 1.0);
    s[8].setTarget (rbj::peak (fs, 500.0, 16.0, -8.0), 1.02, 1.0);
    s[9].setTarget (rbj::peak (fs, 1250.0, 16.0, -8.0), 1.02, 1.0);
    s[10].setTarget (rbj::peak (fs, 4000.0, 16.0, -8.0), 1.02, 1.0);

    // The same ten sections, in the same order, as the sample loop below: cupped, tone, then
    // notches, as toneBank calls its groups. Section 7, the band, is left out of both lists.
    for (int k : { 4, 5, 6, 0, 1, 2, 3, 8, 9, 10 })
        s[k].useCube (fs);

    runStage (state,
              [&] (juce::AudioBuffer<float>& b)
              {
        for (int ch = 0; ch < 2; ++ch)
        {
            float* x = b.getWritePointer (ch);

            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                // One companion through all ten audio sections (the band
                // limit left out).
                float v = x[i];
                // Starts again from each input sample, so nothing is carried from one sample to
                // the next through this variable.
                double band = v;

                for (int k : { 4, 5, 6, 0, 1, 2, 3, 8, 9, 10 })
                    v = s[k].process (ch, v, band);

                // The band section takes the finished sample, and only a thousandth of its output
                // is added, which matches the copy and addFrom steps in toneBank.
                x[i] = v + 1.0e-3f * s[7].process (ch, v, band);
            }
        }
    });
}

void transientShaper (benchmark::State& state)
{
    TransientShaper shaper;
    shaper.prepare ({ bench::sampleRate, 128, 2 });
    runStage (state,
              [&] (juce::AudioBuffer<float>& b)
              {
        // Settings are made and handed over before every block although they never change, so the
        // figure includes the cost of a repeated, unchanged update.
        shaper.setSettings (transientShaperSettings (true, 0.8f, 0.66f));
        shaper.process (b);
    });
}

void multibandDynamics (benchmark::State& state)
{
    MultibandDynamics dyn;
    dyn.prepare ({ bench::sampleRate, (juce::uint32) blockSize, 2 });
    runStage (state,
              [&] (juce::AudioBuffer<float>& b)
              {
        dyn.setSettings ({ 0.5f, 0.7f, 0.4f, 0.5f, 0.6f, 0.5f, 0.3f, false, true, 1, 0.62f });
        dyn.process (b);
    });
}

// The multiband's band split alone, its three bands summed back.
void threeBandSplit (benchmark::State& state)
{
    ThreeBandSplit split;
    split.prepare ({ bench::sampleRate, (juce::uint32) blockSize, 2 });
    // Set once before the run, so the figure covers only the splitting and summing.
    split.setSettings ({ 160.0f, 2900.0f });
    runStage (state,
              [&] (juce::AudioBuffer<float>& b)
              {
        float* left = b.getWritePointer (0);
        float* right = b.getWritePointer (1);

        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const auto bands = split.process (StereoPair::of (left[i], right[i]));
            // Adding all three bands makes each of them count in the output, so none of the
            // split's work can be left out as unused.
            const auto sum = bands.low + bands.mid + bands.high;
            left[i] = sum.left();
            right[i] = sum.right();
        }

        // Runs once per block, after the sample loop, so its cost is spread over 128 frames.
        split.snapToZero();
    });
}

void glueCompressor (benchmark::State& state)
{
    juce::dsp::Compressor<float> glue;
    glue.prepare ({ bench::sampleRate, (juce::uint32) blockSize, 2 });
    runStage (state,
              [&] (juce::AudioBuffer<float>& b)
              {
        // Each of these JUCE setters recomputes the compressor's derived values, so four updates
        // per block are part of the figure.
        glue.setAttack (22.0f);
        glue.setRelease (132.0f);
        glue.setRatio (1.7f);
        glue.setThreshold (-20.0f);
        // Refers to the buffer's own samples without copying them, so the replacing context writes
        // the result back into b.
        juce::dsp::AudioBlock<float> block (b);
        glue.process (juce::dsp::ProcessContextReplacing<float> (block));
    });
}

// The chain's anti-pop filter and gate, and JUCE's filter and gate they
// give the same samples as.
void antiPopAndGate (benchmark::State& state)
{
    StereoHighPass antiPop;
    StereoGate gate;
    const juce::dsp::ProcessSpec spec { bench::sampleRate, (juce::uint32) blockSize, 2 };
    // JUCE's filter starts with this same resonance, which is why antiPopAndGateJuce sets none.
    antiPop.setResonance (1.0f / std::sqrt (2.0f));
    antiPop.prepare (spec);
    gate.prepare (spec);
    gate.setRatio (8.0f);

    runStage (state,
              [&] (juce::AudioBuffer<float>& b)
              {
        antiPop.setCutoffFrequency (55.0f);
        antiPop.process (b.getWritePointer (0), b.getWritePointer (1), b.getNumSamples());
        gate.setThreshold (-60.0f);
        gate.process (b.getWritePointer (0), b.getWritePointer (1), b.getNumSamples());
    });
}

// Cutoff, ratio and threshold must stay equal to those in antiPopAndGate, so that the two figures
// differ only by the implementation.
void antiPopAndGateJuce (benchmark::State& state)
{
    juce::dsp::StateVariableTPTFilter<float> antiPop;
    juce::dsp::NoiseGate<float> gate;
    const juce::dsp::ProcessSpec spec { bench::sampleRate, (juce::uint32) blockSize, 2 };
    antiPop.prepare (spec);
    // Needed because JUCE's filter is a low-pass until told otherwise.
    antiPop.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    gate.prepare (spec);
    gate.setRatio (8.0f);

    runStage (state,
              [&] (juce::AudioBuffer<float>& b)
              {
        juce::dsp::AudioBlock<float> block (b);
        antiPop.setCutoffFrequency (55.0f);
        antiPop.process (juce::dsp::ProcessContextReplacing<float> (block));
        gate.setThreshold (-60.0f);
        gate.process (juce::dsp::ProcessContextReplacing<float> (block));
    });
}

void beastSaturation (benchmark::State& state)
{
    BeastSaturation saturation;
    saturation.prepare ({ bench::sampleRate, (juce::uint32) blockSize, 2 });
    // Worked out once before the run, so the figure holds the saturation but not the drive
    // calculation.
    const float drive = BeastSaturation::drive (BeastSaturation::totalBeast, 0.6f, 0.5f, 0.4f);
    runStage (state,
              [&] (juce::AudioBuffer<float>& b)
              {
        saturation.setSettings ({ true, drive, 0.52f });
        saturation.process (b);
    });
}

void airExciter (benchmark::State& state)
{
    AirExciter exciter;
    exciter.prepare ({ bench::sampleRate, (juce::uint32) blockSize, 2 });
    EngineParameters p;
    p.eqOn = true;
    p.eqPct = 0.82f;
    p.popFilter = false;
    p.voiceMode = false;
    // Derived once from the parameters above, outside the timing; only handing the settings over
    // is repeated per block.
    const auto settings = airExciterSettings (p, 0.5f, 0.0f);
    runStage (state,
              [&] (juce::AudioBuffer<float>& b)
              {
        exciter.setSettings (settings);
        exciter.process (b);
    });
}

void subHarmonics (benchmark::State& state)
{
    SubHarmonics sub;
    sub.prepare ({ bench::sampleRate, (juce::uint32) blockSize, 2 });
    runStage (state,
              [&] (juce::AudioBuffer<float>& b)
              {
        sub.setSettings ({ 0.6f, 1.0f });
        sub.process (b);
    });
}

void widthStage (benchmark::State& state)
{
    WidthStage width;
    width.prepare ({ bench::sampleRate, (juce::uint32) blockSize, 2 });
    runStage (state,
              [&] (juce::AudioBuffer<float>& b)
              {
        // The side factor is computed again for every block and so is timed. The same 0.4 is given
        // both as a setting and to sideFactor.
        width.setSettings ({ 0.4f, WidthStage::sideFactor (false, 2, 0.4f) });
        width.process (b);
    });
}

void fdnReverb (benchmark::State& state)
{
    FdnReverb reverb (1.56f);
    reverb.prepare ({ bench::sampleRate, (juce::uint32) blockSize, 2 });
    runStage (state,
              [&] (juce::AudioBuffer<float>& b)
              {
        reverb.setSettings ({ 3.6f, 0.0f, 5000.0f, 130.0f, 0.05f, 0.85f });
        reverb.process (b);
    });
}

void outputStageAndSpeaker (benchmark::State& state)
{
    OutputStage output;
    output.prepare ({ bench::sampleRate, (juce::uint32) blockSize, 2 });
    runStage (state,
              [&] (juce::AudioBuffer<float>& b)
              {
        output.setSettings ({ 2, -1.0f, true, 1, -3.0f, -16.0f, 2 });
        // Both steps work on the same buffer in turn, the speaker on what the stage left, and the
        // figure is their sum.
        output.stage (b);
        output.speaker (b);
    });
}

void outputLimiter (benchmark::State& state)
{
    OutputLimiter limiter;
    // Must equal bench::sampleRate, which reportFrames uses for the realtime factor.
    limiter.prepare ({ 48000.0, (juce::uint32) blockSize, 2 });
    runStage (state,
              [&] (juce::AudioBuffer<float>& b)
              {
        limiter.setSettings ({ true, -1.0f, 1.0f });
        limiter.process (b);
    });
}

void loudnessAndTruePeak (benchmark::State& state)
{
    IntegratedLoudnessMeter loudness;
    TruePeakMeter truePeak;
    loudness.prepare ({ bench::sampleRate, (juce::uint32) blockSize, 2 });
    truePeak.prepare ({ bench::sampleRate, (juce::uint32) blockSize, 2 });
    // Passed to the meters by reference, as atomics cannot be copied. Both meters take the same
    // block one after the other, so the figure is for the pair.
    std::atomic<float> lufs { -70.0f }, peakDb { -90.0f };
    runStage (state,
              [&] (juce::AudioBuffer<float>& b)
              {
        loudness.process (b, lufs);
        truePeak.process (b, peakDb);
    });
}
void hitDetector (benchmark::State& state)
{
    HitDetector detector;
    detector.prepare (bench::sampleRate);
    // Every class taught to the full: each hit is measured against every example.
    HitProfileSet taught {
        { 0.002f, 0.0017f, 0.0009f }, { 0.8f, 0.47f, 0.12f }, { 0.15f, 0.44f, 0.7f }, { 0.01f, 0.06f, 0.23f }, { 3, 3, 3 }
    };
    // The fixed seed gives the same examples in every run, so figures from different runs can be
    // compared.
    juce::Random random (1);
    // Fills the examples and their counts, not the prints and printCount that the hit naming
    // benchmarks fill.
    taught.exampleCount = { maxExamples, maxExamples, maxExamples };

    // Spreads the values from -1 up to, but not including, 1: a draw of 0.75 becomes 0.5.
    for (auto& examples : taught.examples)
        for (auto& example : examples)
            for (auto& v : example)
                v = random.nextFloat() * 2.0f - 1.0f;

    // Comes after the filling, so that the detector is given the complete set, and before
    // runStage, so that loading is not timed.
    detector.loadProfiles (taught);
    runStage (state,
              [&] (juce::AudioBuffer<float>& b)
              {
        benchmark::DoNotOptimize (detector.process (b));
    });
}

LinearPhaseInputs shapedEq()
{
    LinearPhaseInputs in;
    // Only a starting point for the middle band below: linearPhaseKernelDesign moves eqMidDb on
    // before each design.
    in.eqLowDb = 4.0f;
    in.eqMidDb = -3.0f;
    in.hpfHz = 60.0f;
    in.presenceDb = 3.0f;
    in.airDb = 2.0f;
    return in;
}

// One kernel design, as the audio thread runs it while an EQ input moves.
void linearPhaseKernelDesign (benchmark::State& state)
{
    // No audio is run here and runStage is not used, so the benchmark's plain time per iteration
    // is the cost of one design.
    LinearPhaseKernel kernel;
    kernel.prepare (bench::sampleRate);
    float taps[LinearPhaseKernel::numTaps];
    auto in = shapedEq();

    for (auto _ : state)
    {
        // Climbs from -3 dB in steps of 0.05 until it has passed 3, then drops back to -3, about
        // 120 designs per sweep. No two neighbouring designs therefore have the same input.
        in.eqMidDb = in.eqMidDb > 3.0f ? -3.0f : in.eqMidDb + 0.05f;
        kernel.design (in, taps);
        // Using one tap marks the design's result as needed, so the compiler keeps the work.
        benchmark::DoNotOptimize (taps[128]);
    }
}

} // namespace

// None of these take an argument: the block size is fixed above, unlike in the chain benchmarks,
// which are run at several sizes.
BENCHMARK (eqPass);
BENCHMARK (toneBank);
BENCHMARK (toneBankAtDefaults);
BENCHMARK (toneBankStraightforward);
BENCHMARK (transientShaper);
BENCHMARK (multibandDynamics);
BENCHMARK (threeBandSplit);
BENCHMARK (glueCompressor);
BENCHMARK (antiPopAndGate);
BENCHMARK (antiPopAndGateJuce);
BENCHMARK (beastSaturation);
BENCHMARK (airExciter);
BENCHMARK (subHarmonics);
BENCHMARK (widthStage);
BENCHMARK (fdnReverb);
BENCHMARK (outputStageAndSpeaker);
BENCHMARK (outputLimiter);
BENCHMARK (loudnessAndTruePeak);
BENCHMARK (hitDetector);
// Shown in microseconds instead of the library's default nanoseconds; it has no per-frame
// counters, as it processes no frames.
BENCHMARK (linearPhaseKernelDesign)->Unit (benchmark::kMicrosecond);
