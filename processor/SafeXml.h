#pragma once

// Checks in front of the framework's XML reader for text from outside (saved
// states, preset files). The reader trusts its input in ways such text can
// break:
// - it reads UTF-8 past the end of a cut-off multi-byte sequence, and of one
//   cut short by a byte that cannot continue it (it measures a stretch by
//   decoding, which stops at that byte, then steps over it by lead bytes);
// - it loops forever on a processing instruction ("<?...?>") inside an
//   element when text follows it;
// - it steps past the end of a text after a hexadecimal character reference
//   ("&#x...") that runs into it; besides the document, it parses as markup
//   the name of an unknown entity that starts with '<' ("&<a>...;") and the
//   entities of a document type declaration, so neither may appear;
// - its number reader adds up an exponent of ten or more digits in an int,
//   which overflows.
// Text that fails is refused like text that is not XML; nothing we write
// has any of these.

#include <juce_core/juce_core.h>

namespace SafeXml
{
// True when text (up to its first zero character) holds "<?" after the start
// of its root element: the first '<' that opens neither "<?" nor "<!".
inline bool hasInstructionInsideRoot (juce::CharPointer_UTF8 text)
{
    bool inRoot = false;

    for (;;)
    {
        const auto c = text.getAndAdvance();

        if (c == 0)
            return false;

        if (c != '<')
            continue;

        if (*text == '?')
        {
            if (inRoot)
                return true;
        }
        else if (*text != '!')
        {
            inRoot = true;
        }
    }
}

// True when text ends inside "&#x" or "&#X" and the hexadecimal digits after it.
inline bool endsInHexReference (juce::CharPointer_UTF8 text)
{
    enum { none, ampersand, hash, hexDigits } state = none;

    for (;;)
    {
        const auto c = text.getAndAdvance();

        if (c == 0)
            return state == hexDigits;

        if (state == hexDigits && juce::CharacterFunctions::getHexDigitValue (c) >= 0)
            continue;

        if (c == '&')
            state = ampersand;
        else if (state == ampersand && c == '#')
            state = hash;
        else if (state == hash && (c == 'x' || c == 'X'))
            state = hexDigits;
        else
            state = none;
    }
}

// True when text holds 'e' or 'E', an optional sign and ten or more digits
// after any leading zeros.
inline bool hasLongExponent (juce::CharPointer_UTF8 text)
{
    for (;;)
    {
        const auto c = text.getAndAdvance();

        if (c == 0)
            return false;

        if (c != 'e' && c != 'E')
            continue;

        auto p = text;
        if (*p == '+' || *p == '-')
            ++p;
        while (*p == '0')
            ++p;

        int digits = 0;
        for (; p.isDigit(); ++p)
            ++digits;

        if (digits >= 10)
            return true;
    }
}

// True when every lead byte in text (up to its first zero byte) is followed
// by as many continuation bytes as it announces, the count the reader steps
// by. JUCE 8's isValidString does not check the continuation bytes, so a
// String read from a file keeps such text as it is.
inline bool hasWholeSequences (const char* utf8)
{
    for (auto* p = reinterpret_cast<const unsigned char*> (utf8); *p != 0;)
    {
        const auto lead = *p++;
        const int following = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;

        for (int i = 0; i < following; ++i, ++p)
            if ((*p & 0xc0) != 0x80)
                return false;
    }

    return true;
}

inline bool isSafeToParse (const juce::String& text)
{
    const auto p = text.getCharPointer();
    return hasWholeSequences (text.toRawUTF8()) && ! hasInstructionInsideRoot (p) && ! endsInHexReference (p)
        && ! hasLongExponent (p) && ! text.contains ("&<") && ! text.contains ("<!DOCTYPE");
}

// For raw bytes read as UTF-8 (a saved state's text): they must be valid
// UTF-8 up to their first zero byte, and then pass as text.
inline bool isSafeToParse (const char* utf8, int maxBytes)
{
    return juce::CharPointer_UTF8::isValidString (utf8, maxBytes)
        && isSafeToParse (juce::String::fromUTF8 (utf8, maxBytes));
}
}
