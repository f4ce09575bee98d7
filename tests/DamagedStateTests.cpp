/*
 * Checks that a saved state which is damaged or foreign leaves a ZoreVizuroProcessor as it was.
 * One processor's good state is the raw material: small helpers cut it or overwrite its length
 * field or a single byte, while other blocks are built from raw bytes or text, and each goes
 * through loadState. describe() turns the processor into one string before and after, so an
 * unwanted change shows as a text difference. The last two tests call isPlainXml and
 * parseLeadingInt directly.
 */
#include "TestSupport.h"
#include "core/strip/StateEnvelope.h"

#include <gtest/gtest.h>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    // Appends one byte from each int's own storage, which is its low byte on a little-endian
    // machine; values stay within 0 to 255.
    juce::MemoryBlock block;

    for (const int v : values)
        block.append (&v, 1);

    return block;
}

juce::MemoryBlock withLength (juce::MemoryBlock block, juce::uint32 length)
{
    // The length sits in bytes 4 to 7, little-endian, after the four magic bytes. The block comes
    // in by value, so the caller's good state stays intact for the next case.
    length = juce::ByteOrder::swapIfBigEndian (length);
    block.copyFrom (&length, 4, 4);
    return block;
}

juce::MemoryBlock truncated (juce::MemoryBlock block, size_t size)
{
    // The header is left alone, so its length field still claims the full document.
    block.setSize (size);
    return block;
}

juce::String nested (int depth)
{
    // Depth 2 gives <a><a></a></a>: well-formed at any depth, so only the depth can be the reason
    // to refuse it.
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

// The block with the byte at offset after the first occurrence of marker replaced.
juce::MemoryBlock withByte (juce::MemoryBlock block, const std::string& marker, size_t offset, int value)
{
    const std::string raw (static_cast<const char*> (block.getData()), block.getSize());
    // The marker must occur in the block. Offset 0 is the byte right after it, so the marker
    // value=" with offset 2 hits the third byte past the opening quote.
    block[raw.find (marker) + marker.size() + offset] = (char) value;
    return block;
}

struct DamagedBlock
{
    const char* what;
    juce::MemoryBlock block;
};

std::vector<DamagedBlock> damagedBlocks()
{
    ZoreVizuroProcessor donor;
    fillEverything (donor);
    const auto good = saveState (donor);
    // The entity is defined as two references to itself, so a parser that expanded it would double
    // the text at each step and never finish.
    const juce::String entityBomb = "<?xml version=\"1.0\"?><!DOCTYPE PARAMS [<!ENTITY a \"&a;&a;\">]>"
                                    "<PARAMS><PARAM id=\"gate\" value=\"&a;\"/></PARAMS>";

    return {
        { "empty block", {} },
        { "eight bytes", bytes ({ 0x56, 0x43, 0x32, 0x21, 0x10, 0, 0, 0 }) },
        { "header only, length 1", bytes ({ 0x56, 0x43, 0x32, 0x21, 1, 0, 0, 0 }) },
        { "wrong magic", [&]
          {
        auto b = good;
        static_cast<char*> (b.getData())[0] = 'X';
        return b;
         }() },
        { "length field 0", withLength (good, 0) },
        { "length field with its top bit set", withLength (good, 0x80000010u) },
        { "cut in half", truncated (good, good.getSize() / 2) },
        { "length shorter than the document", withLength (good, (juce::uint32) good.getSize() / 3) },
        { "text that is not XML", blockFromText ("this is not a state") },
        { "unclosed root", blockFromText ("<VOXTRAM_STATE><PARAMS>") },
        { "mismatched close tag", blockFromText ("<VOXTRAM_STATE><PARAMS></VOXTRAM_STATE></PARAMS>") },
        { "nested far too deep", blockFromText (nested (100000)) },
        { "nested just past the bound", blockFromText (nested (maxStateNestingDepth + 1)) },
        { "entity definitions", blockFromText (entityBomb) },
        { "unknown entity", blockFromText ("<PARAMS><PARAM id=\"gate\" value=\"&zz;\"/></PARAMS>") },
        { "character reference out of range", blockFromText ("<PARAMS>&#99999999999999;</PARAMS>") },
        { "unquoted attribute", blockFromText ("<PARAMS><PARAM id=gate value=1/></PARAMS>") },
        { "invalid UTF-8 in a value", withByte (good, "value=\"", 2, 0xb9) },
        { "trailing garbage after the root", blockFromText ("<PARAMS/><PARAMS/>") },
        { "attribute given twice", blockFromText ("<PARAMS><PARAM id=\"gate\" value=\"0.7\" value=\"0.1\"/></PARAMS>") },
        };
}

juce::String describe (ZoreVizuroProcessor& p)
{
    // The learned mask is added to the saved text so that one comparison covers both.
    return textOfBlock (saveState (p)) + " mask " + juce::String (p.getLearnedMask());
}
} // namespace

TEST (DamagedState, DamagedOrForeignBlockChangesNothing)
{
    for (const auto& [what, block] : damagedBlocks())
    {
        // A new processor for each block, so that one case's damage cannot carry over into the
        // next.
        ZoreVizuroProcessor p;
        fillEverything (p);
        const auto before = describe (p);

        loadState (p, block);
        // A block of audio runs before the comparison, so a change that only takes effect during
        // processing is caught too.
        runOneBlock (p);

        EXPECT_EQ (describe (p), before) << what;
        EXPECT_FALSE (p.getHitDetector()->clearLearnRequest.load()) << what;
    }
}

TEST (DamagedState, NullDataAndNegativeSizesAreIgnored)
{
    ZoreVizuroProcessor p;
    fillEverything (p);
    const auto before = describe (p);
    // The data itself is valid here, so only the null pointer or the size can be what stops the
    // load.
    const auto good = saveState (p);

    p.setStateInformation (nullptr, 100);
    p.setStateInformation (good.getData(), -1);
    p.setStateInformation (good.getData(), 0);
    EXPECT_EQ (describe (p), before);
}

TEST (DamagedState, NestingUpToTheBoundStillLoadsAsABareTree)
{
    ZoreVizuroProcessor p;
    // Moved off the defaults first: a refused block would leave these values in place, so finding
    // the defaults afterwards proves the tree was loaded.
    applyValues (p, nonDefaultValues (4));
    loadState (p, blockFromText (nested (maxStateNestingDepth)));

    ZoreVizuroProcessor fresh;
    EXPECT_EQ (parameterValues (p), parameterValues (fresh)) << "a foreign tree takes the parameters to defaults";
}

TEST (DamagedState, PlainXmlCheckAcceptsWhatTheFrameworkWrites)
{
    const char* accepted[] = {
        "<a/>",
        " <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c --><a b='1' c=\"x &amp; &lt;&#65;&#x42;\">t<![CDATA[<x>]]><b/></a> ",
        "<a><!-- <b> --><?pi x?>text &gt; more</a>",
        "<A-1.b:c _x=\"\"></A-1.b:c>",
    };
    const char* rejected[] = {
        "",
        "text",
        "<a>",
        "<a></b>",
        "</a>",
        "<a b=1/>",
        "<a b=\"<\"/>",
        "<a>&nbsp;</a>",
        "<a>&#0;</a>",
        "<a>&#xD800;</a>",
        "<!DOCTYPE a><a/>",
        "<a/><b/>",
        "<a/>x",
        "<a b=\"1\"c=\"2\"/>",
        "< a/>",
        "<a><!-- </a>",
        "<a b=\"1\" b=\"2\"/>",
    };

    for (const auto* text : accepted)
        EXPECT_TRUE (isPlainXml (text, 8)) << text;

    for (const auto* text : rejected)
        EXPECT_FALSE (isPlainXml (text, 8)) << text;

    // The bound is inclusive: eight open elements pass with a bound of 8, the ninth fails.
    EXPECT_TRUE (isPlainXml (nested (8), 8));
    EXPECT_FALSE (isPlainXml (nested (9), 8));
}

TEST (DamagedState, SaturatingIntegerReadingMatchesTheFrameworkInRange)
{
    const char* texts[] = { "0", "12", "-7", "  42", "+3", "5abc", "abc", "", " - 4", "2147483647", "-2147483648" };

    for (const auto* text : texts)
        EXPECT_EQ (parseLeadingInt (text), juce::String (text).getIntValue()) << '"' << text << '"';

    // Beyond int's range the result must stick at the nearest limit, so these two are held against
    // the limits and not against getIntValue.
    EXPECT_EQ (parseLeadingInt ("99999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ (parseLeadingInt ("-99999999999"), std::numeric_limits<int>::min());
}
