/*
 * Turns a HitProfileSet into a value tree and back, and reads the same records from XML. Writing
 * goes class by class, with the example lists flattened to text. Both readers start from a fresh
 * set and pass their records through the same store and readPrints, so the limits on classes,
 * counts and numbers are the same for either source. Feature records number their classes from 1,
 * print lists from 0.
 */
#include "core/strip/HitLearnRecords.h"

#include "core/strip/StateEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace voxtram
{
namespace
{
const juce::Identifier hitLearnType { "ADAPTIVE_HIT_LEARN" };
const juce::Identifier hitType { "HIT" };
const juce::Identifier printsType { "EXAMPLES" };
const juce::Identifier classId { "class" }, countId { "count" }, transientId { "transient" }, lowRatioId { "lowRatio" },
    highRatioId { "highRatio" }, zcrId { "zcr" }, layoutId { "exampleLayout" }, examplesId { "examples" };

// Longest example text worth reading: every value at its longest.
constexpr int maxExamplesText = maxExamples * timbreSize * 24;
constexpr int maxPrintsText = maxPrints * printValues * 24;

// A learned feature is a finite single-precision number; anything else reads 0.
float toFeature (double value) noexcept
{
    // The range is tested while the value is still a double, since narrowing one that a float
    // cannot hold is undefined: 1e39 gives 0 here and does not reach the cast.
    if (! std::isfinite (value) || std::abs (value) > (double) std::numeric_limits<float>::max())
        return 0.0f;

    return (float) value;
}

int toInt (const juce::var& v) noexcept
{
    if (v.isInt() || v.isInt64() || v.isBool())
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(),
                                   (juce::int64) v);
    if (v.isDouble())
    {
        const auto d = (double) v;
        // Limited before the cast, which would be undefined outside int's range; the fraction is
        // dropped, so 2.9 gives 2.
        return std::isfinite (d) ? (int) juce::jlimit (-2.0e9, 2.0e9, d) : 0;
    }

    return parseLeadingInt (v.toString());
}

double toDouble (const juce::var& v) noexcept
{
    return v.isString() ? v.toString().getDoubleValue() : (double) v;
}

// Reads up to `most` numbers separated by spaces into `out`; how many, or
// -1 when the text holds anything else or a value that is not a plausible
// number.
int readNumbers (const juce::String& text, float* out, int most)
{
    const auto utf8 = text.toStdString();
    const char* p = utf8.c_str();
    int values = 0;

    for (;;)
    {
        while (*p == ' ')
            ++p;

        if (*p == '\0')
            return values;

        char* end = nullptr;
        const float v = std::strtof (p, &end);

        // strtof leaves end at p when it finds no number, and what follows a number must be a
        // space or the end of the text, so 12x is refused. The count is tested before the write
        // below, so out needs room for no more than most values.
        if (end == p || (*end != ' ' && *end != '\0') || ! std::isfinite (v) || std::abs (v) > 1000.0f || values >= most)
            return -1;

        out[values++] = v;
        p = end;
    }
}

template <typename Values>
void appendNumbers (std::string& text, const Values& values)
{
    char number[32];

    for (const float v : values)
    {
        // Nine significant digits are enough to tell any two floats apart, so reading the text
        // back gives the same value.
        std::snprintf (number, sizeof (number), "%.9g", (double) v);

        // The text carries over between calls, so the same single space also parts one example
        // from the next; the readers find the boundaries again by dividing by the example size.
        if (! text.empty())
            text += ' ';

        text += number;
    }
}

// A list of examples as text, oldest first, each value exact to the last bit.
template <typename Examples>
juce::String listText (const Examples& examples, int count)
{
    std::string text;

    for (size_t e = 0; e < (size_t) std::clamp (count, 0, (int) examples.size()); ++e)
        appendNumbers (text, examples[e]);

    return juce::String (text);
}

juce::String printsText (const HitProfileSet& set, size_t c)
{
    return listText (set.prints[c], set.printCount[c]);
}

// Reads a print example list into class `hitClass`; a list in another
// layout, of the wrong length or with an implausible value leaves the class
// without examples.
void readPrints (HitProfileSet& set, int hitClass, int layout, const juce::String& text)
{
    // The class is checked before it is used as an index. A record that names no class comes in as
    // -1 and stops here, since 0 is a valid class for prints.
    if (hitClass < 0 || hitClass >= numExampleClasses || layout != printLayout || text.length() > maxPrintsText)
        return;

    const auto c = (size_t) hitClass;
    std::vector<float> values ((size_t) (maxPrints * printValues));
    const int n = readNumbers (text, values.data(), maxPrints * printValues);
    // Cleared before the list is judged, so one refused below leaves a count of 0 whatever values
    // the arrays hold.
    set.printCount[c] = 0;

    if (n < 0 || n % printValues != 0)
        return;

    for (int e = 0; e < n / printValues; ++e)
        std::copy (values.begin() + e * printValues, values.begin() + (e + 1) * printValues, set.prints[c][(size_t) e].begin());

    set.printCount[c] = n / printValues;
}

juce::String examplesText (const HitProfileSet& set, size_t c)
{
    return listText (set.examples[c], set.exampleCount[c]);
}

// Reads an example list; false (and nothing stored) when it is not one
// this build wrote.
bool readExamples (HitProfileSet& set, size_t c, int layout, const juce::String& text)
{
    if (layout != timbreLayout || text.length() > maxExamplesText)
        return false;

    std::array<float, maxExamples * timbreSize> values {};
    const int n = readNumbers (text, values.data(), (int) values.size());

    if (n < 0 || n % timbreSize != 0)
        return false;

    std::array<Timbre, maxExamples> examples {};

    // Undoes the flattening: value i belongs to example i / timbreSize, so i = timbreSize is the
    // first value of the second example.
    for (int i = 0; i < n; ++i)
        examples[(size_t) (i / timbreSize)][(size_t) (i % timbreSize)] = values[(size_t) i];

    set.examples[c] = examples;
    set.exampleCount[c] = n / timbreSize;
    return true;
}

void store (HitProfileSet& set, int hitClass, int count, double transient, double lowRatio, double highRatio, double zcr,
            int layout, const juce::String& examples)
{
    // Class numbers start at 1 and the arrays at 0. A number out of range moves to the nearest
    // class, so 0 is stored as class 1, and a later record for a class replaces an earlier one.
    const auto c = (size_t) juce::jlimit (1, numLearnableClasses, hitClass) - 1;
    // Emptied first because readExamples stores nothing when it refuses a list, so its result can
    // be ignored: the class keeps its features and has no examples.
    set.exampleCount[c] = 0;
    set.examples[c] = {};

    if (examples.isNotEmpty())
        readExamples (set, c, layout, examples);

    set.count[c] = std::max (0, count);
    set.transient[c] = toFeature (transient);
    set.lowRatio[c] = toFeature (lowRatio);
    set.highRatio[c] = toFeature (highRatio);
    set.zcr[c] = toFeature (zcr);
}
} // namespace

juce::ValueTree makeHitLearnTree (const HitProfileSet& set)
{
    juce::ValueTree tree (hitLearnType);

    for (size_t c = 0; c < (size_t) numLearnableClasses; ++c)
    {
        juce::ValueTree hit (hitType);
        hit.setProperty (classId, (int) c + 1, nullptr);
        hit.setProperty (countId, set.count[c], nullptr);
        hit.setProperty (transientId, (double) set.transient[c], nullptr);
        hit.setProperty (lowRatioId, (double) set.lowRatio[c], nullptr);
        hit.setProperty (highRatioId, (double) set.highRatio[c], nullptr);
        hit.setProperty (zcrId, (double) set.zcr[c], nullptr);

        if (set.exampleCount[c] > 0)
        {
            hit.setProperty (layoutId, timbreLayout, nullptr);
            hit.setProperty (examplesId, examplesText (set, c), nullptr);
        }

        tree.appendChild (hit, nullptr);
    }

    for (size_t c = 0; c < (size_t) numExampleClasses; ++c)
    {
        if (set.printCount[c] <= 0)
            continue;

        juce::ValueTree prints (printsType);
        // The index is written as it stands, because 0 is a class of its own here; adding 1, as
        // for the features above, would shift each list by one class when read back.
        prints.setProperty (classId, (int) c, nullptr);
        prints.setProperty (layoutId, printLayout, nullptr);
        prints.setProperty (examplesId, printsText (set, c), nullptr);
        tree.appendChild (prints, nullptr);
    }

    return tree;
}

HitProfileSet readHitLearnTree (const juce::ValueTree& tree)
{
    HitProfileSet set;

    for (const auto& hit : tree)
    {
        if (hit.hasType (printsType))
            readPrints (set, toInt (hit.getProperty (classId, -1)), toInt (hit.getProperty (layoutId, 0)),
                        hit.getProperty (examplesId, {}).toString());

        if (! hit.hasType (hitType))
            continue;

        store (set, toInt (hit.getProperty (classId, 0)), toInt (hit.getProperty (countId, 0)),
               toDouble (hit.getProperty (transientId, 0.0)), toDouble (hit.getProperty (lowRatioId, 0.0)),
               toDouble (hit.getProperty (highRatioId, 0.0)), toDouble (hit.getProperty (zcrId, 0.0)),
               toInt (hit.getProperty (layoutId, 0)), hit.getProperty (examplesId, {}).toString());
    }

    return set;
}

// Takes the two kinds of record in separate passes. Their order in the document makes no
// difference between them, as HIT records fill the features and timbre examples while print lists
// fill fields of their own.
HitProfileSet readHitLearnXml (const juce::XmlElement& element)
{
    HitProfileSet set;

    for (const auto* hit : element.getChildWithTagNameIterator ("HIT"))
    {
        const auto intAttribute = [hit] (const juce::Identifier& name, int fallback)
        {
            // The fallback is for an absent attribute; one that is present but empty still goes to
            // the parser.
            return hit->hasAttribute (name) ? parseLeadingInt (hit->getStringAttribute (name)) : fallback;
        };

        store (set, intAttribute (classId, 1), intAttribute (countId, 0), hit->getDoubleAttribute (transientId),
               hit->getDoubleAttribute (lowRatioId), hit->getDoubleAttribute (highRatioId), hit->getDoubleAttribute (zcrId),
               intAttribute (layoutId, 0), hit->getStringAttribute (examplesId));
    }

    for (const auto* prints : element.getChildWithTagNameIterator (printsType.toString()))
    {
        const auto intAttribute = [prints] (const juce::Identifier& name, int fallback)
        {
            return prints->hasAttribute (name) ? parseLeadingInt (prints->getStringAttribute (name)) : fallback;
        };

        readPrints (set, intAttribute (classId, -1), intAttribute (layoutId, 0), prints->getStringAttribute (examplesId));
    }

    return set;
}

} // namespace voxtram
