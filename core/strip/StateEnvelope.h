#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace voxtram
{

// How deep elements may nest in a state block. Saved states nest five deep.
constexpr int maxStateNestingDepth = 64;

// Encodes a saved-state block as the framework writes one: the "VC2!"
// magic, the length of the text, the XML on one line and a closing 0.
void encodeStateBlock (const juce::XmlElement& xml, juce::MemoryBlock& destData);

// Decodes a saved-state block: the "VC2!" magic, a little-endian length, the
// XML text and a closing 0 byte. Returns nothing for a block that is too
// short, foreign or empty, whose text is not valid UTF-8, or is not plain,
// well-formed XML.
std::unique_ptr<juce::XmlElement> decodeStateBlock (const void* data, int sizeInBytes);

// True when the text is one well-formed element (after an optional
// declaration, comments and white space) using only what a state block needs:
// no DOCTYPE, only the predefined and numeric character entities, matching
// tags, quoted attributes named once per element, nesting no deeper than maxDepth. Checked without
// recursion, so that the parser only ever sees text it handles in bounded
// stack and time.
bool isPlainXml (const juce::String& text, int maxDepth);

// What a decoded state block is: a state as VOXTRAM saves it, a preset's
// parameters, a bare tree of VOXTRAM's parameters (an entry naming one of
// them), or something else (another program's, or one renamed).
enum class StateKind
{
    saved,
    preset,
    bareParameters,
    foreign
};

StateKind kindOfState (const juce::XmlElement& root);

// A saved value's text read as a finite number, all of it (white space
// around it aside): "0.5", "-12", "1e-3"; not "nan", "inf", "loud", "0x10"
// or "3 dB".
bool readsAsNumber (const juce::String& text, double& value);

// The framework's integer reading of an attribute text (white space, sign,
// leading digits, 0 without any), saturating instead of overflowing.
int parseLeadingInt (const juce::String& text) noexcept;

} // namespace voxtram
