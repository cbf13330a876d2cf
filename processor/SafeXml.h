#pragma once

// Checks in front of the framework's XML reader for text from outside (saved
// states, preset files). The reader (juce_XmlDocument.cpp, the same in JUCE 7
// and 8) trusts its input in ways such text can break:
// - it reads UTF-8 past the end of a cut-off multi-byte sequence, and of one
//   cut short by a byte that cannot continue it (it measures a stretch by
//   decoding, which stops at that byte, then steps over it by lead bytes);
//   JUCE 8 takes the latter for valid UTF-8, JUCE 7 lets overlong forms
//   through, which the reader keeps only in part, so a state restored from
//   one saves text that no longer reads back: only well-formed UTF-8 passes;
// - it reads nested elements by recursion, so deep enough nesting overflows
//   the stack of whatever thread reads it;
// - it loops forever on a processing instruction ("<?...?>") in an element's
//   content when text follows it; none may stand there;
// - it steps past the end of a text after a hexadecimal character reference
//   ("&#x...") that runs into it; besides the document, it parses as markup
//   the name of an unknown entity that starts with '<' ("&<a>...;") and the
//   entities of a document type declaration, so no text may hold the one,
//   and none may have the other where the reader would take it.
// Text that fails is refused like text that is not XML; nothing we write
// has any of these.
//
// The framework's number reader (CharacterFunctions::readDoubleValue, behind
// String::getDoubleValue and a var's conversions) adds up an exponent of ten
// or more digits in an int, which overflows. That is a matter of the values
// read as numbers, not of the text: each is checked (hasLongExponent) before
// it is read.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>

namespace SafeXml
{
// Deeper than anything we write (two levels) by far, and shallow enough for
// the small stacks of a host's threads.
constexpr int maxNesting = 256;

// True when the bytes, up to the first zero byte or maxBytes, are well-formed
// UTF-8: no stray or missing continuation byte, no overlong form, no
// surrogate, nothing above U+10FFFF, no sequence cut off at the end.
inline bool isWellFormedUtf8 (const char* utf8, int maxBytes)
{
    const auto* p = reinterpret_cast<const unsigned char*> (utf8);
    const auto* end = p + std::max (maxBytes, 0);

    while (p < end && *p != 0)
    {
        const auto lead = *p++;

        if (lead < 0x80)
            continue;

        // The range the first continuation byte must lie in narrows for the
        // leads that could otherwise start overlong forms, surrogates or
        // values above U+10FFFF.
        int following = 0;
        unsigned char low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)      following = 1;
        else if (lead == 0xe0)                 { following = 2; low = 0xa0; }
        else if (lead == 0xed)                 { following = 2; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef) following = 2;
        else if (lead == 0xf0)                 { following = 3; low = 0x90; }
        else if (lead == 0xf4)                 { following = 3; high = 0x8f; }
        else if (lead >= 0xf1 && lead <= 0xf3) following = 3;
        else                                   return false;

        for (int i = 0; i < following; ++i, ++p, low = 0x80, high = 0xbf)
            if (p >= end || *p < low || *p > high)
                return false;
    }

    return true;
}

// True when text ends inside "&#x" or "&#X" and the hexadecimal digits after it.
inline bool endsInHexReference (juce::String::CharPointerType text)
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
// after any leading zeros: anywhere in it, not only where the number reader
// would take them for an exponent, as in a number they are nonsense anyway.
inline bool hasLongExponent (juce::String::CharPointerType text)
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

        for (int digits = 0; p.isDigit(); ++p)
            if (++digits == 10)
                return true;
    }
}

// Goes through a text as the reader does, step for step and with the same
// character functions, building nothing, to the end of the root element,
// after which the reader reads nothing. So it ends comments, CDATA sections,
// attribute values and references where the reader does, which is not always
// where XML would: a malformed character reference swallows the character
// after it, be it a quote or the '<' of a comment.
//
// Only for text without "&<" and not ending in a hexadecimal reference
// (checked before): no entity is then parsed as markup, and no step leaves
// the text.
class ReaderWalk
{
public:
    explicit ReaderWalk (juce::String::CharPointerType text) : input (text) {}

    // False when the reader would take a document type declaration, or meet
    // a processing instruction in an element's content. Where text follows
    // one there, the reader's pass over the content goes back to before it,
    // stops at it as the end of the text, and the next pass is the same one,
    // forever. Where markup follows, the reader copes; that is refused all
    // the same, to keep the rule one a file's author can follow.
    bool isSafe()
    {
        if (input.isEmpty())
            return true;

        // parseHeader
        skipNextWhiteSpace();

        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
        {
            const auto headerEnd = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));

            if (headerEnd.isEmpty())
                return true;

            input = headerEnd + 2;
            skipNextWhiteSpace();
        }

        // parseDTD: the only place where the reader takes one.
        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
            return false;

        // The root, then the content of each element whose content is read
        // (readChildElements), nested ones counted rather than recursed into.
        if (readStartTag() != Tag::withContent)
            return true;

        for (int depth = 1; depth > 0;)
        {
            switch (readContentStep())
            {
                case Step::next: break;
                case Step::child:
                    if (++depth > maxNesting)
                        return false;
                    break;
                case Step::endOfContent: --depth; break;
                case Step::instruction: return false;
            }
        }

        return true;
    }

private:
    juce::String::CharPointerType input;
    bool outOfData = false;

    // The reader's XmlIdentifierChars::isIdentifierChar, private to it.
    static bool isIdentifierChar (juce::juce_wchar c) noexcept
    {
        static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

        if ((int) c < (int) juce::numElementsInArray (legalChars) * 32)
            return (legalChars[c >> 5] & ((juce::uint32) 1 << (c & 31))) != 0;

        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    static juce::String::CharPointerType findEndOfToken (juce::String::CharPointerType p) noexcept
    {
        while (isIdentifierChar (*p))
            ++p;

        return p;
    }

    juce::juce_wchar readNextChar() noexcept
    {
        const auto c = input.getAndAdvance();

        if (c == 0)
        {
            outOfData = true;
            --input;
        }

        return c;
    }

    // At "<!--" or "<?": past its end ("-->" or "?>"), or false at the end of
    // the text when it has none.
    bool skipCommentOrInstruction (bool comment)
    {
        input += comment ? 4 : 2;
        const auto end = input.indexOf (juce::CharPointer_ASCII (comment ? "-->" : "?>"));

        if (end < 0)
        {
            outOfData = true;
            return false;
        }

        input += end + (comment ? 3 : 2);
        return true;
    }

    bool atComment() const noexcept { return *input == '<' && input[1] == '!' && input[2] == '-' && input[3] == '-'; }

    // Whitespace, comments and processing instructions; true when it met "<?".
    bool skipNextWhiteSpace()
    {
        for (bool metInstruction = false;;)
        {
            input.incrementToEndOfWhitespace();

            if (input.isEmpty())
            {
                outOfData = true;
                return metInstruction;
            }

            const auto comment = atComment();
            const auto instruction = *input == '<' && input[1] == '?';
            metInstruction = metInstruction || instruction;

            if (! (comment || instruction) || ! skipCommentOrInstruction (comment))
                return metInstruction;
        }
    }

    // Where the reader's readEntity leaves the text; the value is no matter.
    void readEntity()
    {
        ++input; // the ampersand

        for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = (int) std::strlen (name);

            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
            {
                input += length;
                return;
            }
        }

        if (*input == '#')
        {
            ++input;

            if (*input == 'x' || *input == 'X')
            {
                ++input;

                for (int numChars = 0; input[0] != ';'; ++input)
                    if (juce::CharacterFunctions::getHexDigitValue (input[0]) < 0 || ++numChars > 8)
                        break;

                // The reader steps over whatever ended the digits, even the
                // end of the text (refused before).
                if (! input.isEmpty())
                    ++input;
            }
            else if (input[0] >= '0' && input[0] <= '9')
            {
                // Up to twelve characters of any kind, then over one more.
                for (int numChars = 0;; ++input)
                {
                    if (input[0] == 0)
                        return;

                    if (input[0] == ';' || ++numChars > 12)
                        break;
                }

                ++input;
            }

            return;
        }

        // Any other name runs to the next ';', wherever that is.
        const auto closingSemiColon = input.indexOf ((juce::juce_wchar) ';');

        if (closingSemiColon < 0)
            outOfData = true;
        else
            input += closingSemiColon + 1;
    }

    void readQuotedString()
    {
        const auto quote = readNextChar();

        while (! outOfData)
        {
            const auto c = readNextChar();

            if (c == quote)
                return;

            --input;

            if (c == '&')
            {
                readEntity();
                continue;
            }

            for (;; ++input)
            {
                if (*input == quote)
                {
                    ++input;
                    return;
                }

                if (*input == '&')
                    break;

                if (*input == 0)
                {
                    outOfData = true;
                    break;
                }
            }
        }
    }

    enum class Tag
    {
        none,       // no element: the enclosing content ends
        closed,     // "/>", or a malformed tag: what follows is read next
        withContent // ">": the element's content is read next
    };

    // readNextElement, up to its content.
    Tag readStartTag()
    {
        skipNextWhiteSpace();

        if (outOfData || *input != '<')
            return Tag::none;

        ++input;
        auto endOfToken = findEndOfToken (input);

        if (endOfToken == input)
        {
            skipNextWhiteSpace();
            endOfToken = findEndOfToken (input);

            if (endOfToken == input)
                return Tag::none;
        }

        for (input = endOfToken;;)
        {
            skipNextWhiteSpace();

            if (*input == '/' && input[1] == '>')
            {
                input += 2;
                return Tag::closed;
            }

            if (*input == '>')
            {
                ++input;
                return Tag::withContent;
            }

            if (! isIdentifierChar (*input))
                return Tag::closed;

            input = findEndOfToken (input);
            skipNextWhiteSpace();

            if (readNextChar() != '=')
                return Tag::closed;

            skipNextWhiteSpace();

            if (*input != '"' && *input != '\'')
                return Tag::closed;

            readQuotedString();
        }
    }

    enum class Step
    {
        next,         // more of the same content follows
        child,        // a child's content follows
        endOfContent, // the element's content has ended
        instruction   // a processing instruction in the content
    };

    // One pass of readChildElements' loop.
    Step readContentStep()
    {
        const auto preWhitespaceInput = input;

        if (const auto metInstruction = skipNextWhiteSpace(); outOfData || metInstruction)
            return outOfData ? Step::endOfContent : Step::instruction;

        if (*input == '<')
        {
            if (input[1] == '/')
            {
                const auto closeTag = input.indexOf ((juce::juce_wchar) '>');

                if (closeTag >= 0)
                    input += closeTag + 1;

                return Step::endOfContent;
            }

            if (input[1] == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
            {
                for (input += 9;; ++input)
                {
                    if (input.isEmpty())
                    {
                        outOfData = true;
                        break;
                    }

                    if (input[0] == ']' && input[1] == ']' && input[2] == '>')
                    {
                        input += 3;
                        break;
                    }
                }

                return Step::next;
            }

            const auto tag = readStartTag();
            return tag == Tag::withContent ? Step::child : tag == Tag::closed ? Step::next : Step::endOfContent;
        }

        // Text, from before the whitespace: comments are passed over, any
        // other '<' ends it.
        for (input = preWhitespaceInput;;)
        {
            if (atComment())
            {
                if (! skipCommentOrInstruction (true))
                    return Step::endOfContent;
            }
            else if (*input == '<')
            {
                return Step::next;
            }
            else if (*input == 0)
            {
                outOfData = true;
                return Step::endOfContent;
            }
            else if (*input == '&')
            {
                readEntity(); // never "&<", so never markup
            }
            else
            {
                while (*input != '<' && *input != '&' && *input != 0)
                    ++input;
            }
        }
    }
};

// A String keeps bytes that are not well-formed UTF-8 as they came (a file
// read by JUCE 8, or JUCE 7's overlong forms), so its own bytes are checked.
inline bool isSafeToParse (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    return isWellFormedUtf8 (utf8, (int) std::strlen (utf8)) && ! text.contains ("&<")
        && ! endsInHexReference (text.getCharPointer()) && ReaderWalk (text.getCharPointer()).isSafe();
}

// For raw bytes read as UTF-8 (a saved state's text): they must be
// well-formed UTF-8 up to their first zero byte, and then pass as text.
inline bool isSafeToParse (const char* utf8, int maxBytes)
{
    return isWellFormedUtf8 (utf8, maxBytes) && isSafeToParse (juce::String::fromUTF8 (utf8, maxBytes));
}
}
