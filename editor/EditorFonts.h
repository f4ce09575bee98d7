#pragma once

#include <juce_graphics/juce_graphics.h>

namespace voxtram
{

// The editor's three faces. Each asks for its named face where the system
// has it and otherwise uses a free face compiled into the program, so the
// editor looks the same on every machine:
//   uiFont         "Avenir Next" (plain or bold)  else Manrope Regular / Bold
//   condensedFont  "Avenir Next Condensed" bold    else Roboto Condensed Bold
//   impactFont     "Impact" bold                   else Bebas Neue Bold
// Heights are limited by JUCE to 0.1..10000. Deriving a font with setBold,
// setTypefaceName or setStyleFlags drops a compiled-in face: derive with
// withHeight or setHeight only.
juce::Font uiFont (float height, bool bold = false);
juce::Font condensedFont (float height);
juce::Font impactFont (float height);

// Whether a font uses one of the compiled-in faces (for tests and tools).
bool usesBundledFace (const juce::Font& font);

} // namespace voxtram
