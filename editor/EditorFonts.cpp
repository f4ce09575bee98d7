/*
 * Makes the editor's fonts by pairing a system family name with font data compiled into the
 * program. A request picks one Face constant, gets that constant's compiled-in typeface from
 * faceFor and passes both to makeFont, which chooses between them by what the system has
 * installed. The compiled-in typefaces are function statics shared by every font made from them,
 * so usesBundledFace can recognise one by comparing pointers.
 */
#include "EditorFonts.h"

#include "VoxtramFontData.h"

namespace voxtram
{
namespace
{
struct Face
{
    const char* systemName;
    bool bold;
    const char* data;
    int size;
    float kerning;
};

bool systemHas (const juce::String& family)
{
    // Listed once, on the first call, so a font installed while the program runs is not noticed.
    // The match ignores case.
    static const juce::StringArray installed = juce::Font::findAllTypefaceNames();
    return installed.contains (family, true);
}

juce::Typeface::Ptr bundled (const Face& face)
{
    return juce::Typeface::createSystemTypefaceFor (face.data, (size_t) face.size);
}

juce::Font makeFont (const Face& face, const juce::Typeface::Ptr& fallback, float height)
{
    // A compiled-in face that could not be made also ends here, and JUCE then picks a substitute
    // for the missing name. The bold flag matters only on this path: the compiled-in data already
    // has its weight.
    if (systemHas (face.systemName) || fallback == nullptr)
        return juce::Font (face.systemName, height, face.bold ? juce::Font::bold : juce::Font::plain)
            .withExtraKerningFactor (face.kerning);

    return juce::Font (fallback).withHeight (height).withExtraKerningFactor (face.kerning);
}

const Face uiPlainFace { "Avenir Next", false, VoxtramFontData::ManropeRegular_ttf, VoxtramFontData::ManropeRegular_ttfSize,
                         0.015f };
const Face uiBoldFace { "Avenir Next", true, VoxtramFontData::ManropeBold_ttf, VoxtramFontData::ManropeBold_ttfSize, 0.015f };
const Face condensedFace { "Avenir Next Condensed", true, VoxtramFontData::RobotoCondensedBold_ttf,
                           VoxtramFontData::RobotoCondensedBold_ttfSize, 0.04f };
const Face impactFace { "Impact", true, VoxtramFontData::BebasNeueBold_otf, VoxtramFontData::BebasNeueBold_otfSize, 0.05f };

// Each compiled-in face is made once, on first use, and kept.
const juce::Typeface::Ptr& faceFor (const Face& face)
{
    static const juce::Typeface::Ptr uiPlain = bundled (uiPlainFace);
    static const juce::Typeface::Ptr uiBold = bundled (uiBoldFace);
    static const juce::Typeface::Ptr condensed = bundled (condensedFace);
    static const juce::Typeface::Ptr impact = bundled (impactFace);

    // Faces are told apart by address, so pass one of the four constants above; a copy would get
    // the impact face.
    if (&face == &uiPlainFace)
        return uiPlain;
    if (&face == &uiBoldFace)
        return uiBold;
    if (&face == &condensedFace)
        return condensed;
    return impact;
}
} // namespace

juce::Font uiFont (float height, bool bold)
{
    const auto& face = bold ? uiBoldFace : uiPlainFace;
    return makeFont (face, faceFor (face), height);
}

juce::Font condensedFont (float height)
{
    return makeFont (condensedFace, faceFor (condensedFace), height);
}

juce::Font impactFont (float height)
{
    return makeFont (impactFace, faceFor (impactFace), height);
}

bool usesBundledFace (const juce::Font& font)
{
    for (const auto* face : { &uiPlainFace, &uiBoldFace, &condensedFace, &impactFace })
        if (font.getTypefacePtr() == faceFor (*face))
            return true;

    return false;
}

} // namespace voxtram
