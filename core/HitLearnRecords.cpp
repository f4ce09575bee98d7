/*
 * Converts a HitProfileSet to a value tree and reads it back from a tree or from XML. The two
 * readers differ only in how they fetch and convert the fields; both then hand them to store(),
 * which brings class, count and features into range before they reach the set. Classes without a
 * record keep the values a new HitProfileSet starts with.
 */
#include "HitLearnRecords.h"

#include "StateEnvelope.h"

#include <cmath>

namespace voxtram
{
namespace
{
const juce::Identifier hitLearnType { "ADAPTIVE_HIT_LEARN" };
const juce::Identifier hitType { "HIT" };
const juce::Identifier classId { "class" }, countId { "count" }, transientId { "transient" },
                       lowRatioId { "lowRatio" }, highRatioId { "highRatio" }, zcrId { "zcr" };

// A learned feature is a finite single-precision number; anything else reads 0.
float toFeature (double value) noexcept
{
    // The range is tested before the cast because converting a double beyond float's range is
    // undefined.
    if (! std::isfinite (value) || std::abs (value) > (double) std::numeric_limits<float>::max())
        return 0.0f;

    return (float) value;
}

// Properties can arrive as numbers or, in a tree rebuilt from XML, as text, so each kind has its
// own path to an int.
int toInt (const juce::var& v) noexcept
{
    // Limited as 64 bits before narrowing, so 5000000000 gives 2147483647 instead of wrapping
    // round.
    if (v.isInt() || v.isInt64() || v.isBool())
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), (juce::int64) v);
    if (v.isDouble())
    {
        const auto d = (double) v;
        // The limits lie just inside int's range, which keeps the cast defined: 2.7 gives 2 and
        // 3.0e9 gives 2000000000.
        return std::isfinite (d) ? (int) juce::jlimit (-2.0e9, 2.0e9, d) : 0;
    }

    return parseLeadingInt (v.toString());
}

double toDouble (const juce::var& v) noexcept
{
    return v.isString() ? v.toString().getDoubleValue() : (double) v;
}

void store (HitProfileSet& set, int hitClass, int count, double transient, double lowRatio, double highRatio, double zcr)
{
    // Classes count from 1 and the arrays from 0. A class out of range goes to the nearest valid
    // one, so 0 writes index 0; when two records land on the same class, the later one wins.
    const auto c = (size_t) juce::jlimit (1, numLearnableClasses, hitClass) - 1;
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
        // Written from 1, matching the subtraction in store(). Classes with a count of 0 are
        // written too.
        hit.setProperty (classId, (int) c + 1, nullptr);
        hit.setProperty (countId, set.count[c], nullptr);
        // Widening a float to double is exact, so reading the tree back gives the same float.
        hit.setProperty (transientId, (double) set.transient[c], nullptr);
        hit.setProperty (lowRatioId, (double) set.lowRatio[c], nullptr);
        hit.setProperty (highRatioId, (double) set.highRatio[c], nullptr);
        hit.setProperty (zcrId, (double) set.zcr[c], nullptr);
        tree.appendChild (hit, nullptr);
    }

    return tree;
}

HitProfileSet readHitLearnTree (const juce::ValueTree& tree)
{
    HitProfileSet set;

    for (const auto& hit : tree)
    {
        if (! hit.hasType (hitType))
            continue;

        // A missing class reads as 0, which store() raises to 1, the same result as the XML
        // reader's fallback of 1.
        store (set, toInt (hit.getProperty (classId, 0)), toInt (hit.getProperty (countId, 0)),
               toDouble (hit.getProperty (transientId, 0.0)), toDouble (hit.getProperty (lowRatioId, 0.0)),
               toDouble (hit.getProperty (highRatioId, 0.0)), toDouble (hit.getProperty (zcrId, 0.0)));
    }

    return set;
}

HitProfileSet readHitLearnXml (const juce::XmlElement& element)
{
    HitProfileSet set;

    for (const auto* hit : element.getChildWithTagNameIterator ("HIT"))
    {
        const auto intAttribute = [hit] (const juce::Identifier& name, int fallback)
        {
            return hit->hasAttribute (name) ? parseLeadingInt (hit->getStringAttribute (name)) : fallback;
        };

        store (set, intAttribute (classId, 1), intAttribute (countId, 0),
               hit->getDoubleAttribute (transientId), hit->getDoubleAttribute (lowRatioId),
               hit->getDoubleAttribute (highRatioId), hit->getDoubleAttribute (zcrId));
    }

    return set;
}

} // namespace voxtram
