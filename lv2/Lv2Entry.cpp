// The plug-in's LV2 entry points: the plug-in (lv2_descriptor) and its
// editor (lv2ui_descriptor), both in this one binary so that the editor
// opens on the very instance the host runs (instance-access).

#include "lv2/Lv2Instance.h"
#include "lv2/Lv2Ui.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cstring>
#include <memory>

namespace voxtram::lv2
{
namespace
{
// Every handle is the Instance pointer that instantiate released, so the cast has to name exactly
// that type.
Instance& of (LV2_Handle h)
{
    return *static_cast<Instance*> (h);
}

// An instance that is not valid is destroyed here and the host gets null; otherwise ownership
// passes to the host until the cleanup callback deletes it.
LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
{
    auto instance = std::make_unique<Instance> (rate, features);
    return instance->isValid() ? instance.release() : nullptr;
}

LV2_State_Status save (LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t, const LV2_Feature* const*)
{
    return (LV2_State_Status) of (h).save (store, handle);
}

LV2_State_Status restore (LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t,
                          const LV2_Feature* const*)
{
    return (LV2_State_Status) of (h).restore (retrieve, handle);
}

// The table is static because the host keeps using the pointer after the call.
const void* extensionData (const char* uri)
{
    static const LV2_State_Interface state { save, restore };
    return std::strcmp (uri, LV2_STATE__interface) == 0 ? &state : nullptr;
}

// The entries are positional: connect, activate, run, deactivate and cleanup are the lambdas in
// that order. They capture nothing, so they convert to plain C function pointers.
const LV2_Descriptor descriptor {
    VOXTRAM_LV2_URI,
    instantiate,
    [] (LV2_Handle h, uint32_t port, void* data)
    {
    of (h).connect (port, data);
    },
    [] (LV2_Handle h)
    {
    of (h).activate();
},
    [] (LV2_Handle h, uint32_t frames)
{
    of (h).run (frames);
    },
    [] (LV2_Handle h)
{
    of (h).deactivate();
    },
    [] (LV2_Handle h)
{
    delete &of (h);
    },
    extensionData,
    };
} // namespace
} // namespace voxtram::lv2

// Hosts count the index up from 0 until they get null, so this announces a single plug-in.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &voxtram::lv2::descriptor : nullptr;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index == 0 ? &voxtram::lv2::uiDescriptor() : nullptr;
}
