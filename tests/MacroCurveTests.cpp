/*
 * Checks the curves that turn knob positions into amounts, then the whole set that shapeMacros
 * builds from EngineParameters. The curve tests fix end points, knees and rising order; the others
 * look at switched-off knobs, the three response profiles and random settings. The tests share no
 * state, and each builds its own parameters.
 */
#include "engine/chain/MacroCurves.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

using namespace voxtram;

namespace
{
// Only the switches change; the knob values keep their defaults, so a zero amount must come from
// its switch.
EngineParameters allKnobsOff()
{
    EngineParameters p;
    p.gateKnobOn = p.smackKnobOn = p.punchKnobOn = p.loudKnobOn = p.widthKnobOn = p.airKnobOn = p.smartKnobOn = p.liveKnobOn =
        p.flavourKnobOn = p.beastKnobOn = p.subKnobOn = p.detailKnobOn = false;
    return p;
}
} // namespace

TEST (MacroCurves, TapersMapTheEndsAndRiseMonotonically)
{
    EXPECT_EQ (logTaper (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (logTaper (1.0f), 1.0f);
    EXPECT_EQ (macroTaper (0.0f), 0.0f);
    EXPECT_EQ (macroTaper (1.0f), 1.0f) << "1.16 clamps to 1";
    EXPECT_FLOAT_EQ (logTaper (-3.0f), 0.0f);
    EXPECT_FLOAT_EQ (logTaper (7.0f), 1.0f);

    // Equal neighbours are allowed because a clamped curve runs flat. Rounding can leave the last
    // x just under 1, so x + 0.01 may also go past the end.
    for (float x = 0.0f; x < 1.0f; x += 0.01f)
    {
        EXPECT_LE (logTaper (x), logTaper (x + 0.01f));
        EXPECT_LE (macroTaper (x), macroTaper (x + 0.01f));
        EXPECT_LE (kneeCurve (x, 0.4f, 0.56f, 0.56f), kneeCurve (x + 0.01f, 0.4f, 0.56f, 0.56f));
    }
}

TEST (MacroCurves, KneeCurvePassesThroughItsKnee)
{
    // A knee of 0.36 must return 0.36 at x = 0.36, whatever the two shape arguments after it are.
    for (const float knee : { 0.1f, 0.36f, 0.5f, 0.9f })
    {
        EXPECT_FLOAT_EQ (kneeCurve (knee, knee, 0.56f, 2.0f), knee);
        EXPECT_FLOAT_EQ (kneeCurve (1.0f, knee, 0.56f, 2.0f), 1.0f);
        EXPECT_FLOAT_EQ (kneeCurve (0.0f, knee, 0.56f, 2.0f), 0.0f);
    }

    // A knee of 0 becomes 0.02, so 0.01 falls below it, and with both shape arguments at 1 it
    // comes out unchanged.
    EXPECT_FLOAT_EQ (kneeCurve (0.01f, 0.0f, 1.0f, 1.0f), 0.01f) << "the knee is limited to 0.02..0.98";
}

TEST (MacroCurves, AllKnobsOffLeaveOnlyTheSmackAndAirOffsets)
{
    const auto m = shapeMacros (allKnobsOff());

    EXPECT_FLOAT_EQ (m.smackAmount, 0.06f);
    EXPECT_FLOAT_EQ (m.airAmount, 0.07f);

    for (const float amount : { m.gateAmount, m.beastAmount, m.subAmount, m.detailAmount, m.loudAmount, m.widthAmount,
                                m.smartAmount, m.liveSend, m.flavourSend })
        EXPECT_EQ (amount, 0.0f);

    // Sustain is checked apart from the zero amounts because it rests at 1.
    EXPECT_EQ (m.transientAttack, 0.0f);
    EXPECT_EQ (m.transientSustain, 1.0f);
}

TEST (MacroCurves, ResponseProfilesOrderTheAmounts)
{
    EngineParameters p;
    p.sub = p.detail = p.loudness = p.smack = p.air = 0.1f; // low enough that no profile saturates

    MacroSet set[3];

    for (int profile = 0; profile < 3; ++profile)
    {
        p.responseProfile = profile;
        set[profile] = shapeMacros (p);
    }

    // Pointers to members put the same strict comparison to each amount; two profiles both clamped
    // at 1 would fail it.
    for (const auto member :
         { &MacroSet::subAmount, &MacroSet::detailAmount, &MacroSet::loudAmount, &MacroSet::smackAmount, &MacroSet::airAmount })
    {
        EXPECT_LT (set[0].*member, set[1].*member) << "Subtle below Balanced";
        EXPECT_LT (set[1].*member, set[2].*member) << "Balanced below Aggressive";
    }
}

TEST (MacroCurves, EveryAmountStaysWithinZeroAndOne)
{
    // The fixed seed repeats the same 2000 settings on every run. nextFloat stays below 1, so a
    // knob at exactly 1 is not tried here.
    juce::Random random (4);

    for (int trial = 0; trial < 2000; ++trial)
    {
        EngineParameters p;

        for (auto* knob : { &p.gate, &p.smack, &p.transientAttack, &p.transientSustain, &p.beast, &p.sub, &p.detail, &p.loudness,
                            &p.width, &p.air, &p.smart, &p.live, &p.flavour, &p.adaptMix })
            *knob = random.nextFloat();

        p.responseProfile = random.nextInt (3);
        const auto m = shapeMacros (p);

        for (const float amount :
             { m.gateAmount, m.smackAmount, m.punchAmount, m.beastAmount, m.subAmount, m.detailAmount, m.loudAmount,
               m.widthAmount, m.airAmount, m.smartAmount, m.liveSend, m.flavourSend, m.adaptMixAmount })
        {
            EXPECT_GE (amount, 0.0f);
            EXPECT_LE (amount, 1.0f);
        }
    }
}
