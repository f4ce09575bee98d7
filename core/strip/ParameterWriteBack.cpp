#include "core/strip/ParameterWriteBack.h"

namespace voxtram
{
namespace
{
constexpr const char* slotIds[ParameterWriteBack::numSlots] = {
    "gate",        "loudness",  "smart",        "limiterceiling", "transientattack", "transientsustain",
    "punchknobon", "limiteron", "outputtarget",
};
} // namespace

ParameterWriteBack::ParameterWriteBack (StripParameters& parameters)
{
    for (int i = 0; i < numSlots; ++i)
    {
        entries[(size_t) i].parameter = parameters.getParameter (slotIds[i]);
        jassert (entries[(size_t) i].parameter != nullptr);
    }
}

void ParameterWriteBack::post (Slot slot, float realValue) noexcept
{
    auto& e = entries[(size_t) slot];

    if (e.parameter == nullptr)
        return;

    // The value the parameter will hold once written: normalised and back,
    // snapped to its legal values as the parameter itself does.
    e.value = e.parameter->convertFrom0to1 (e.parameter->convertTo0to1 (realValue));
    ++e.posted;
}

void ParameterWriteBack::post (const CalibrateCapture::Settings& s) noexcept
{
    post (gate, s.gate);
    post (loudness, s.loudness);
    post (smart, s.smart);
}

void ParameterWriteBack::post (const AnalyzeCapture::Settings& s) noexcept
{
    post (limiterCeiling, s.ceilingDb);
    post (transientAttack, s.attack);
    post (transientSustain, s.sustain);
    post (punchKnobOn, 1.0f);
    post (limiterOn, 1.0f);
    post (outputTarget, 2.0f); // "YouTube -14 LUFS"
}

void ParameterWriteBack::overlay (EngineParameters& p) const noexcept
{
    const auto pending = [this] (Slot slot, float& out)
    {
        const auto& e = entries[(size_t) slot];

        if (e.posted.load() == e.applied.load())
            return false;

        out = e.value.load();
        return true;
    };

    float v = 0.0f;

    if (pending (gate, v))
        p.gate = v;
    if (pending (loudness, v))
        p.loudness = v;
    if (pending (smart, v))
        p.smart = v;
    if (pending (limiterCeiling, v))
        p.limiterCeilingDb = v;
    if (pending (transientAttack, v))
        p.transientAttack = v;
    if (pending (transientSustain, v))
        p.transientSustain = v;
    if (pending (punchKnobOn, v))
        p.punchKnobOn = v > 0.5f;
    if (pending (limiterOn, v))
        p.limiterOn = v > 0.5f;
    if (pending (outputTarget, v))
        p.outputTarget = std::clamp (juce::roundToInt (v), 0, 4);
}

void ParameterWriteBack::apply()
{
    // One writer at a time; a second caller finds the work being done.
    if (applying.exchange (true))
        return;

    for (auto& e : entries)
    {
        const unsigned generation = e.posted.load();

        if (generation == e.applied.load() || e.parameter == nullptr)
            continue;

        e.parameter->setValueNotifyingHost (e.parameter->convertTo0to1 (e.value.load()));
        e.applied = generation; // a value posted meanwhile stays pending
    }

    applying = false;
}

bool ParameterWriteBack::isPending() const noexcept
{
    for (const auto& e : entries)
        if (e.posted.load() != e.applied.load())
            return true;

    return false;
}

} // namespace voxtram
