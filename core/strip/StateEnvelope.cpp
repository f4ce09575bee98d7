/*
 * Packs the strip's XML state into a binary block and unpacks it again, with the small text
 * parsers that restoring needs. A block holds a magic number, a length and single-line XML ended
 * by a 0 byte. Decoding checks the header, then the UTF-8, then walks the text with a strict
 * scanner before the framework's parser sees it; a failure at any step gives a null pointer. The
 * scanner's helpers advance one shared pointer, whose position means nothing once a helper has
 * returned false, so callers give up at once.
 */
#include "core/strip/StateEnvelope.h"

#include "core/parameters/ParameterTable.h"

#include <charconv>
#include <cmath>

#include <limits>

namespace voxtram
{
namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!" read little-endian
constexpr int headerBytes = 8;

using Ptr = juce::String::CharPointerType;

bool isNameChar (juce::juce_wchar c) noexcept
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
}

bool startsWith (Ptr p, const char* text) noexcept
{
    return p.compareUpTo (juce::CharPointer_ASCII (text), (int) std::strlen (text)) == 0;
}

// Moves p past the first occurrence of terminator; false when there is none.
bool skipPast (Ptr& p, const char* terminator) noexcept
{
    // find returns the end of the text when nothing matches, so an empty result means not found.
    const auto found = juce::CharacterFunctions::find (p, juce::CharPointer_ASCII (terminator));

    if (found.isEmpty())
        return false;

    p = found + (int) std::strlen (terminator);
    return true;
}

juce::String readName (Ptr& p)
{
    const auto start = p;

    while (isNameChar (*p))
        ++p;

    return juce::String (start, p);
}

// p is on '&'. Accepts &amp; &lt; &gt; &quot; &apos; and numeric references to
// a Unicode scalar value.
bool skipEntity (Ptr& p) noexcept
{
    ++p;

    for (auto* named : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        if (startsWith (p, named))
        {
            p += (int) std::strlen (named);
            return true;
        }

    if (*p != '#')
        return false;

    ++p;
    const bool hex = (*p == 'x');

    if (hex)
        ++p;

    juce::int64 code = 0;
    int digits = 0;

    for (;; ++p, ++digits)
    {
        const auto c = *p;
        const int value =
            hex ? juce::CharacterFunctions::getHexDigitValue (c) : (juce::CharacterFunctions::isDigit (c) ? (int) (c - '0') : -1);
        if (value < 0)
            break;

        // For a reference written x41, code goes from 4 to 4 * 16 + 1 = 65, with two digits
        // counted. The range check follows every digit, so a long run is refused before code can
        // overflow.
        code = code * (hex ? 16 : 10) + value;

        if (code > 0x10ffff)
            return false;
    }

    // Zero and the surrogates d800 to dfff are not characters XML can hold, and a reference
    // without digits has no value.
    if (digits == 0 || *p != ';' || code == 0 || (code >= 0xd800 && code <= 0xdfff))
        return false;

    ++p;
    return true;
}

void skipWhitespace (Ptr& p) noexcept
{
    p = p.findEndOfWhitespace();
}

// White space, comments and processing instructions between elements.
bool skipMisc (Ptr& p) noexcept
{
    // True only means that no comment or instruction was left unclosed: p may be on a tag, on text
    // or at the end, and the caller must check which.
    for (;;)
    {
        skipWhitespace (p);

        if (startsWith (p, "<!--"))
        {
            if (! skipPast (p, "-->"))
                return false;
        }
        else if (startsWith (p, "<?"))
        {
            if (! skipPast (p, "?>"))
                return false;
        }
        else
        {
            return true;
        }
    }
}

// p is just past '<' of an opening tag. Reads name and attributes up to and
// including '>' or "/>".
bool readOpeningTag (Ptr& p, juce::String& name, bool& selfClosing)
{
    name = readName (p);

    if (name.isEmpty())
        return false;

    juce::StringArray attributes;

    for (;;)
    {
        const auto beforeSpace = p;
        skipWhitespace (p);

        if (startsWith (p, "/>"))
        {
            p += 2;
            selfClosing = true;
            return true;
        }

        if (*p == '>')
        {
            ++p;
            selfClosing = false;
            return true;
        }

        // The tag did not end and no space was skipped, so a second attribute touching the first
        // one's closing quote is refused.
        if (p == beforeSpace)
            return false;

        const auto attribute = readName (p);

        if (attribute.isEmpty() || attributes.contains (attribute))
            return false; // an attribute may appear once per element

        attributes.add (attribute);
        skipWhitespace (p);

        if (*p != '=')
            return false;

        ++p;
        skipWhitespace (p);
        const auto quote = *p;

        if (quote != '"' && quote != '\'')
            return false;

        ++p;

        // The other kind of quote and '>' count as ordinary characters here. The end of the text
        // is tested before p moves, so an unclosed quote cannot carry it past the terminator.
        while (*p != quote)
        {
            if (p.isEmpty() || *p == '<')
                return false;

            if (*p == '&')
            {
                if (! skipEntity (p))
                    return false;
            }
            else
            {
                ++p;
            }
        }

        ++p;
    }
}
} // namespace

// Walks the text once without recursion, pushing each opened name and popping it at its closing
// tag. The result is true for a single root element with only white space, comments and processing
// instructions around it.
bool isPlainXml (const juce::String& text, int maxDepth)
{
    auto p = text.getCharPointer();
    juce::StringArray open; // names of the elements we are inside, outermost first

    if (! skipMisc (p) || *p != '<')
        return false;

    // The list of open names is empty only on the first pass, because closing the root, or a
    // self-closing root, leaves the loop.
    for (;;)
    {
        // Here p is on '<' of a tag, or on text inside an element.
        if (*p == '<')
        {
            ++p;

            if (*p == '/')
            {
                ++p;
                const auto name = readName (p);
                skipWhitespace (p);

                if (open.isEmpty() || name != open[open.size() - 1] || *p != '>')
                    return false;

                ++p;
                open.remove (open.size() - 1);

                if (open.isEmpty())
                    break;
            }
            else if (startsWith (p, "!--"))
            {
                if (open.isEmpty() || ! skipPast (p, "-->"))
                    return false;
            }
            else if (startsWith (p, "![CDATA["))
            {
                if (open.isEmpty() || ! skipPast (p, "]]>"))
                    return false;
            }
            else if (*p == '?')
            {
                if (open.isEmpty() || ! skipPast (p, "?>"))
                    return false;
            }
            else
            {
                // A DOCTYPE also ends up here and fails, since '!' is not a name character; the
                // text therefore cannot declare entities of its own.
                juce::String name;
                bool selfClosing = false;

                if (! readOpeningTag (p, name, selfClosing))
                    return false;

                if (! selfClosing)
                {
                    // Self-closing elements do not count: at a maxDepth of 1 the root may hold a
                    // self-closing child, but not one with a separate closing tag.
                    if (open.size() >= maxDepth)
                        return false;

                    open.add (name);
                }
                else if (open.isEmpty())
                {
                    break;
                }
            }
        }
        else if (p.isEmpty())
        {
            return false; // unclosed element
        }
        else if (*p == '&')
        {
            if (! skipEntity (p))
                return false;
        }
        else
        {
            ++p;
        }
    }

    return skipMisc (p) && p.isEmpty();
}

int parseLeadingInt (const juce::String& text) noexcept
{
    // Reading stops at the first character that is no digit: "-12abc" gives -12, and text without
    // leading digits gives 0.
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;

    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    juce::int64 value = 0;
    // One above the largest int, so that its negative is exactly the smallest int. Capping at each
    // digit keeps the product within 64 bits: "9999999999" stops at 2147483648 and is returned as
    // 2147483647.
    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;

    while (juce::CharacterFunctions::isDigit (*p))
        value = std::min (limit, value * 10 + (juce::int64) (p.getAndAdvance() - '0'));

    value = negative ? -value : value;
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(),
                               value);
}

void encodeStateBlock (const juce::XmlElement& xml, juce::MemoryBlock& destData)
{
    {
        // The inner scope matters: the stream trims destData to the bytes written when it is
        // destroyed, and the length below is worked out from that size. For 20 bytes of text the
        // block is 29 bytes and the stored length 20.
        juce::MemoryOutputStream out (destData, false);
        out.writeInt ((int) stateMagic);
        out.writeInt (0);
        xml.writeTo (out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte (0);
    }

    // The length, once known: the text and its closing 0.
    static_cast<juce::uint32*> (destData.getData())[1] =
        juce::ByteOrder::swapIfBigEndian ((juce::uint32) destData.getSize() - (juce::uint32) headerBytes - 1);
}

std::unique_ptr<juce::XmlElement> decodeStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return {};

    const auto storedLength = juce::ByteOrder::littleEndianInt (bytes + 4);

    // With the top bit refused, the cast to int below cannot turn negative.
    if (storedLength == 0 || (storedLength & 0x80000000u) != 0)
        return {};

    // The smaller length wins, so a block cut short, or one whose header claims too much, is never
    // read beyond sizeInBytes.
    const auto textLength = std::min (sizeInBytes - headerBytes, (int) storedLength);

    if (! juce::CharPointer_UTF8::isValidString (bytes + headerBytes, textLength))
        return {};

    const auto text = juce::String::fromUTF8 (bytes + headerBytes, textLength);

    // Must come before parseXML, so that the parser only meets nesting within the limit.
    if (! isPlainXml (text, maxStateNestingDepth))
        return {};

    return juce::parseXML (text);
}

StateKind kindOfState (const juce::XmlElement& root)
{
    if (root.hasTagName ("VOXTRAM_STATE"))
        return StateKind::saved;

    if (root.hasTagName ("VOXTRAM_PRESET"))
        return StateKind::preset;

    // One direct child with a known ID is enough; the root's own name does not matter.
    for (const auto* child : root.getChildWithTagNameIterator ("PARAM"))
        for (const auto& spec : parameterTable())
            if (child->getStringAttribute ("id") == spec.id)
                return StateKind::bareParameters;

    return StateKind::foreign;
}

bool readsAsNumber (const juce::String& text, double& value)
{
    auto t = text.trim().toStdString();

    // from_chars accepts no leading plus sign, so "+3.5" is read as "3.5".
    if (! t.empty() && t.front() == '+')
        t.erase (0, 1);

    const auto* end = t.data() + t.size();
    // The whole text must be used up, so "12 dB" fails. from_chars does read "nan" and "inf",
    // which the finite test then turns away; value is meaningful only when the result is true.
    const auto [stop, error] = std::from_chars (t.data(), end, value, std::chars_format::general);
    return ! t.empty() && error == std::errc() && stop == end && std::isfinite (value);
}

} // namespace voxtram
