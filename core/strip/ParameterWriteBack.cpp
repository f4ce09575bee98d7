#include "core/strip/ParameterWriteBack.h"

#include "core/parameters/EngineParameterRows.h"

namespace voxtram
{

ParameterWriteBack::ParameterWriteBack (StripParameters& parameters)
{
    size_t i = 0;
    const auto bind = [&] (const auto& writes)
    {
        for (const auto& w : writes)
        {
            auto& e = entries[i++];
            e.field = &w.field;

            const char* id = engineParameterId (w.field);
            jassert (id != nullptr);
            e.parameter = id != nullptr ? parameters.getParameter (id) : nullptr;
            jassert (e.parameter != nullptr);
        }
    };

    bind (calibrateWrites);
    bind (analyzeWrites);
}

void ParameterWriteBack::post (Entry& e, float realValue) noexcept
{
    if (e.parameter == nullptr)
        return;

    // The value the parameter will hold once written: normalised and back,
    // snapped to its legal values as the parameter itself does.
    e.value = e.parameter->convertFrom0to1 (e.parameter->convertTo0to1 (realValue));
    ++e.posted;
}

template <typename Settings, size_t size>
void ParameterWriteBack::post (size_t first, const std::array<CaptureWrite<Settings>, size>& writes,
                               const Settings& settings) noexcept
{
    for (size_t i = 0; i < size; ++i)
        post (entries[first + i], writes[i].value (settings));
}

void ParameterWriteBack::post (const CalibrateCapture::Settings& s) noexcept
{
    post (0, calibrateWrites, s);
}

void ParameterWriteBack::post (const AnalyzeCapture::Settings& s) noexcept
{
    post (calibrateWrites.size(), analyzeWrites, s);
}

void ParameterWriteBack::overlay (EngineParameters& p) const noexcept
{
    // A posted value is one of its parameter's legal values, so a choice's
    // is already an index in range.
    for (const auto& e : entries)
        if (e.posted.load() != e.applied.load())
            e.field->set (p, e.value.load());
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
