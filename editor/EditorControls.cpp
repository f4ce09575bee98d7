/*
 * Answers lookups over the control table and works out where the macros sit. The lookups hand out
 * references and pointers into the table itself, so it must stay in place while they are held. The
 * layout and the caption painting both take their macro rectangles from here, which keeps knobs,
 * captions and switches aligned in either view.
 */
#include "EditorControls.h"

#include "core/parameters/ParameterIds.h"
#include "core/parameters/ParameterTable.h"

#include <algorithm>
#include <cstring>

namespace voxtram
{

const char* moduleSwitchId (Module module)
{
    switch (module)
    {
        case Module::eq:
            return ids::eqon;
        case Module::dynamics:
            return ids::dynamicson;
        case Module::saturation:
            return ids::saturationon;
        case Module::reverb:
            return ids::reverbon;
        case Module::width:
            return ids::widthon;
    }
    return ids::dynamicson;
}

juce::StringArray choicesOf (const char* id)
{
    juce::StringArray items;

    if (const auto* spec = voxtram::findParameterSpec (id))
        for (int i = 0; i < spec->choices.size; ++i)
            items.add (spec->choices.items[i]);

    return items;
}

const ControlRow& rowFor (const char* parameterId, ControlKind kind)
{
    // Rows bound to no parameter are skipped before strcmp, which must not be given nullptr.
    for (const auto& row : controlRows())
        if (row.kind == kind && row.parameterId != nullptr && std::strcmp (row.parameterId, parameterId) == 0)
            return row;

    jassertfalse; // no such control
    return controlRows().front();
}

const ControlRow* rowNamed (std::string_view name)
{
    for (const auto& row : controlRows())
        if (name == row.name)
            return &row;

    return nullptr;
}

size_t rowIndex (const ControlRow& row)
{
    const auto& rows = controlRows();
    // The index is plain pointer arithmetic, so a copied row, even with equal contents, has no
    // valid index.
    jassert (&row >= rows.data() && &row < rows.data() + rows.size()); // a row of the table, not a copy
    return (size_t) (&row - rows.data());
}

const std::vector<const char*>& greyingSwitchIds()
{
    // Built once, on the first call; later changes to the table would not be seen.
    static const std::vector<const char*> ids = []
    {
        std::vector<const char*> list { ids::wildcardmode, ids::wildcardhybridfx };

        for (const auto module : allModules)
            list.push_back (moduleSwitchId (module));

        for (const auto& row : controlRows())
            if (row.isMacro())
                list.push_back (row.switchId);

        // Ids are compared by their characters, so a switch already listed under another pointer
        // is not added twice.
        for (const auto& row : controlRows())
            if (row.greyingSwitch != nullptr
                && std::none_of (list.begin(), list.end(),
                                 [&] (const char* id)
                                 {
                return std::strcmp (id, row.greyingSwitch) == 0;
                   }))
                list.push_back (row.greyingSwitch);

        return list;
    }();
    return ids;
}

MacroPlace macroPlace (const ControlRow& macro, bool advanced)
{
    const bool large = macro.kind == ControlKind::largeKnob;
    const int place = advanced ? macro.slot : macro.simpleSlot;
    // A large macro in advanced slot 1 starts at x 230 + 290 = 520, and its 52-wide switch is
    // centred under it at 520 + 74 = 594. A small one in simple slot 2 starts at 320 + 320 = 640.
    const juce::Rectangle<int> knob =
        large ? juce::Rectangle<int> { (advanced ? 230 : 375) + 290 * place, 574, 200, 212 }
              : juce::Rectangle<int> { (advanced ? 112 : 320) + (advanced ? 128 : 160) * place, 348, 120, 128 };
    const int captionHeight = large ? 30 : 24;
    return { knob,
             { knob.getX(), large ? 540 : 316, knob.getWidth(), captionHeight },
             { knob.getX() + (knob.getWidth() - 52) / 2, large ? 788 : 478, 52, 22 } };
}

} // namespace voxtram
