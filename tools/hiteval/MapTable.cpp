/*
 * Reads a map's weights out of C++ source text without compiling it, and checks them before the
 * engine gets to see them. The text is searched for float definitions, whose numbers go straight
 * into the MapTable's vectors; the comment header is then read for two lists of session names. A
 * read succeeds only when every array has its exact length, the scalar is present and both lists
 * are found. After that, table() lends out pointers to the vectors.
 */
#include "MapTable.h"

#include <cmath>
#include <cstdlib>
#include <map>

namespace voxtram::hiteval
{
namespace
{
using hitmodel::embeddingSize, hitmodel::hiddenSize, hitmodel::inputSize, hitmodel::numClasses;

// The session names in the header's indented comment lines, block by block
// (a block ends at the first comment line that is not indented).
std::vector<std::vector<std::string>> headerLists (const juce::StringArray& lines)
{
    std::vector<std::vector<std::string>> lists;
    bool inList = false;

    for (const auto& line : lines)
    {
        // The header ends at the first line that is not a comment, even a blank one, so later
        // comments in the text cannot add lists.
        if (! line.startsWith ("//"))
            break;

        if (! line.startsWith ("//   "))
        {
            inList = false;
            continue;
        }

        // A new list starts only on the first indented line after an unindented one, so names
        // wrapped over several lines stay together.
        if (! inList)
            lists.emplace_back();

        inList = true;

        for (const auto& name : juce::StringArray::fromTokens (line.substring (2), ",", ""))
            if (name.trim().isNotEmpty())
                lists.back().push_back (name.trim().toStdString());
    }

    return lists;
}

// Every number between a definition's braces (or after its '=' for a scalar).
bool numbersOf (const juce::String& body, std::vector<float>& out)
{
    // An empty body passes with no values; the callers' checks on the count turn it down.
    for (auto token : juce::StringArray::fromTokens (body, ", \t\r\n", ""))
    {
        token = token.trim();

        if (token.isEmpty())
            continue;

        // strtof would stop at the literal's suffix and the check on *end below would then reject
        // it: "0.5f" is read as "0.5".
        if (token.endsWithChar ('f'))
            token = token.dropLastCharacters (1);

        const auto text = token.toStdString();
        char* end = nullptr;
        const float v = std::strtof (text.c_str(), &end);

        // The whole token must be one finite number, so "1.0x", "nan" or a stray brace fails the
        // read instead of being skipped.
        if (end == text.c_str() || *end != '\0' || ! std::isfinite (v))
            return false;

        out.push_back (v);
    }

    return true;
}
} // namespace

hitmodel::Table MapTable::table() const
{
    // Filled by position with pointers of one type, so two arrays swapped here would still
    // compile. Keep the order in step with hitmodel::Table.
    return { inputMean.data(),     inputScale.data(),   hiddenWeights.data(), hiddenBias.data(),    embeddingWeights.data(),
             embeddingBias.data(), classWeights.data(), classBias.data(),     growthWeights.data(), &growthBias };
}

bool readMapTable (const juce::String& text, MapTable& out, std::string& error)
{
    // Clears what an earlier read left. A failure further down can leave the table partly filled,
    // so use it only when true is returned.
    out = {};
    std::map<std::string, std::pair<std::vector<float>*, size_t>> arrays {
        { "inputMean", { &out.inputMean, (size_t) inputSize } },
        { "inputScale", { &out.inputScale, (size_t) inputSize } },
        { "hiddenWeights", { &out.hiddenWeights, (size_t) (hiddenSize * inputSize) } },
        { "hiddenBias", { &out.hiddenBias, (size_t) hiddenSize } },
        { "embeddingWeights", { &out.embeddingWeights, (size_t) (embeddingSize * hiddenSize) } },
        { "embeddingBias", { &out.embeddingBias, (size_t) embeddingSize } },
        { "classWeights", { &out.classWeights, (size_t) (numClasses * embeddingSize) } },
        { "classBias", { &out.classBias, (size_t) numClasses } },
        { "growthWeights", { &out.growthWeights, (size_t) inputSize + 1 } },
    };
    bool haveGrowthBias = false;
    int at = 0;

    while ((at = text.indexOf (at, "const float ")) >= 0)
    {
        // 12 is the length of "const float " with its trailing space.
        const int nameStart = at + 12;
        const int end = text.indexOfChar (nameStart, ';');

        if (end < 0)
            break;

        const auto definition = text.substring (nameStart, end);
        // Cutting at "[" and then at "=" serves both forms: "inputMean[8] = { ..." gives
        // "inputMean" and "growthBias = 0.5f" gives "growthBias".
        const auto name =
            definition.upToFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("=", false, false).trim().toStdString();
        at = end;
        std::vector<float> values;

        if (name == "growthBias")
        {
            // The comma expression sets the message and then returns false; the other failures
            // here do the same.
            if (! numbersOf (definition.fromFirstOccurrenceOf ("=", false, false), values) || values.size() != 1)
                return error = "growthBias is not one number", false;

            out.growthBias = values[0];
            haveGrowthBias = true;
            continue;
        }

        const auto found = arrays.find (name);

        // Other float constants in the text are passed over without an error.
        if (found == arrays.end())
            continue;

        const auto body = definition.fromFirstOccurrenceOf ("{", false, false).upToLastOccurrenceOf ("}", false, false);

        if (! numbersOf (body, values))
            return error = name + " holds something other than numbers", false;

        // The length is checked before the move, so an array in the table is either empty or
        // complete. A name defined twice keeps its last definition.
        if (values.size() != found->second.second)
            return error = name + " holds " + std::to_string (values.size()) + " numbers, not "
                           + std::to_string (found->second.second),
                   false;

        *found->second.first = std::move (values);
    }

    for (const auto& [name, array] : arrays)
        if (array.first->empty())
            return error = "no " + name + " in the table", false;

    // Needs a flag of its own, because 0 is a valid value and cannot mean that nothing was read.
    if (! haveGrowthBias)
        return error = "no growthBias in the table", false;

    juce::StringArray lines;
    lines.addLines (text);
    const auto lists = headerLists (lines);

    // The lists are told apart by order alone: the first block is the material, the second what
    // was left out.
    if (lists.size() != 2)
        return error = "the header does not name the sessions trained on and those left out", false;

    out.trainedOn = lists[0];
    out.leftOut = lists[1];
    return true;
}

bool readMapTable (const juce::File& file, MapTable& out, std::string& error)
{
    // A missing file returns before the table is cleared, so it keeps its former contents, unlike
    // after a failed parse.
    if (! file.existsAsFile())
        return error = "no table at " + file.getFullPathName().toStdString(), false;

    return readMapTable (file.loadFileAsString(), out, error);
}

} // namespace voxtram::hiteval
