#pragma once

#include <lv2/ui/ui.h>

namespace voxtram::lv2
{

// The plug-in's editor as an LV2 host's X11 UI: the editor of the instance
// the host runs, in the host's window; every parameter it (or the plug-in)
// changes is written to the host's control port, so that the host's own
// controls and automation follow.
const LV2UI_Descriptor& uiDescriptor();

} // namespace voxtram::lv2
