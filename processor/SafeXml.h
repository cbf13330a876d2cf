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
//   and none may have the other where the reader would take it;
// - where it looks ahead for the end of something and finds none, it stays
//   where it was, and whatever reads on from there looks again, to the end
//   of the text each time: for the ';' of an entity in content (at every
//   further '&'), the "-->" or "?>" of a comment or instruction in a start
//   tag (at every further attribute), the '>' of an end tag (at every
//   enclosing level). Time then grows with the square of the length, so none
//   of these may be left open, as none is in well-formed XML: an entity's
//   name ends with ';' before any '<', and comments, instructions, CDATA
//   sections and end tags are closed;
// - it returns the root element without an error when the text ends inside
//   its start tag or inside an end tag, so a file cut short would load in
//   part: the root must be closed ("/>", or content ending in an end tag
//   with its '>').
// Text that fails is refused like text that is not XML; nothing we write
// has any of these. The checks take time in proportion to the text's length.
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
// Saved states and preset files above this many bytes are refused unread.
// Ours are about 1 KB. Some of what the reader, the value tree and the
// processor do grows faster than the length (the framework pools every name
// in one sorted array, an attribute's value is built piece by piece); at
// this size the worst shapes found take 20 to 40 ms
// (bench/documents_bench.cpp).
constexpr int maxDocumentBytes = 64 * 1024;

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
// Every look ahead either moves past what it looked through or refuses the
// text (where the reader would fail, return a root left open, or look again
// from the same place), so no stretch is read more than twice and the walk
// takes time in proportion to the length.
//
// Only for text without "&<" and not ending in a hexadecimal reference
// (checked before): no entity is then parsed as markup, and no step leaves
// the text.
class ReaderWalk
{
public:
    explicit ReaderWalk (juce::String::CharPointerType text) : input (text) {}

    // False when the reader would fail, take a document type declaration,
    // meet a processing instruction in an element's content, look for the
    // end of something that has none, nest deeper than maxNesting, or not
    // find the root element closed. Where text follows an instruction in
    // content, the reader's pass over the content goes back to before it,
    // stops at it as the end of the text, and the next pass is the same one,
    // forever. Where markup follows, the reader copes; that is refused all
    // the same, to keep the rule one a file's author can follow.
    bool isSafe()
    {
        // parseHeader: the declaration is an instruction, passed over here
        // like any other.
        if (skipNextWhiteSpace() == Skip::failed)
            return false;

        // parseDTD: the only place where the reader takes one.
        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
            return false;

        // The root: "/>", or ">" and content that ends with an end tag.
        // Nested elements are counted rather than recursed into.
        if (*input != '<')
            return false;

        switch (readStartTag())
        {
            case Tag::empty:       return true;
            case Tag::withContent: break;
            case Tag::malformed:
            case Tag::refused:     return false;
        }

        for (int depth = 1; depth > 0;)
        {
            switch (readContentStep())
            {
                case Step::next: break;
                case Step::child:
                    if (++depth > maxNesting)
                        return false;
                    break;
                case Step::endTag: --depth; break;
                case Step::refused: return false;
            }
        }

        return true;
    }

private:
    juce::String::CharPointerType input;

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

    // Steps over an opening of openLength characters, then past the first
    // closing after it, as the reader does with indexOf; false when there is
    // none.
    bool skipPast (int openLength, const char* closing)
    {
        input += openLength;
        const auto end = input.indexOf (juce::CharPointer_ASCII (closing));

        if (end < 0)
            return false;

        input += end + (int) std::strlen (closing);
        return true;
    }

    bool atComment() const noexcept { return *input == '<' && input[1] == '!' && input[2] == '-' && input[3] == '-'; }

    enum class Skip
    {
        done,        // at something else than whitespace, a comment or an instruction
        instruction, // the same, with an instruction passed over on the way
        failed       // the end of the text, or a comment or instruction left open
    };

    // Whitespace, comments and processing instructions.
    Skip skipNextWhiteSpace()
    {
        for (bool metInstruction = false;;)
        {
            input.incrementToEndOfWhitespace();

            if (input.isEmpty())
                return Skip::failed;

            const auto comment = atComment();
            const auto instruction = *input == '<' && input[1] == '?';

            if (! (comment || instruction))
                return metInstruction ? Skip::instruction : Skip::done;

            metInstruction = metInstruction || instruction;

            if (! (comment ? skipPast (4, "-->") : skipPast (2, "?>")))
                return Skip::failed;
        }
    }

    // Where the reader's readEntity leaves the text; the value is no matter.
    // False at the end of the text, and for a name without ';' before the
    // next '<': no name holds one, and the reader would look for the ';' to
    // the end of the text and, in content, do so again at every '&' after.
    bool readEntity()
    {
        ++input; // the ampersand

        for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = (int) std::strlen (name);

            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
            {
                input += length;
                return true;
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
                        return false;

                    if (input[0] == ';' || ++numChars > 12)
                        break;
                }

                ++input;
            }

            return ! input.isEmpty();
        }

        // Any other name runs to the next ';'.
        for (auto p = input;; ++p)
        {
            if (*p == ';')
            {
                input = p + 1;
                return true;
            }

            if (*p == '<' || *p == 0)
                return false;
        }
    }

    // At a quote: past the closing one, or false.
    bool readQuotedString()
    {
        const auto quote = input.getAndAdvance();

        for (;;)
        {
            const auto c = *input;

            if (c == quote)
            {
                ++input;
                return true;
            }

            if (c == 0)
                return false;

            if (c == '&')
            {
                if (! readEntity())
                    return false;
            }
            else
            {
                while (*input != quote && *input != '&' && *input != 0)
                    ++input;
            }
        }
    }

    enum class Tag
    {
        empty,       // "/>"
        withContent, // ">": the element's content is read next
        malformed,   // a value that is not quoted: the reader ends the tag
                     // there without an error and reads on as content
        refused      // the reader fails, or the text ends
    };

    // readNextElement, at its '<', up to its content.
    Tag readStartTag()
    {
        ++input;
        auto endOfToken = findEndOfToken (input);

        if (endOfToken == input)
        {
            if (skipNextWhiteSpace() == Skip::failed)
                return Tag::refused;

            endOfToken = findEndOfToken (input);

            if (endOfToken == input)
                return Tag::refused;
        }

        for (input = endOfToken;;)
        {
            if (skipNextWhiteSpace() == Skip::failed)
                return Tag::refused;

            if (*input == '/' && input[1] == '>')
            {
                input += 2;
                return Tag::empty;
            }

            if (*input == '>')
            {
                ++input;
                return Tag::withContent;
            }

            if (! isIdentifierChar (*input))
                return Tag::refused;

            input = findEndOfToken (input);

            if (skipNextWhiteSpace() == Skip::failed || *input != '=')
                return Tag::refused;

            ++input;

            if (skipNextWhiteSpace() == Skip::failed)
                return Tag::refused;

            if (*input != '"' && *input != '\'')
                return Tag::malformed;

            if (! readQuotedString())
                return Tag::refused;
        }
    }

    enum class Step
    {
        next,   // more of the same content follows
        child,  // a child's content follows
        endTag, // the element's end tag, and what follows it
        refused
    };

    // One pass of readChildElements' loop.
    Step readContentStep()
    {
        // The reader fails at the end of the text inside an element.
        if (skipNextWhiteSpace() != Skip::done)
            return Step::refused;

        if (*input == '<')
        {
            if (input[1] == '/')
            {
                const auto closeTag = input.indexOf ((juce::juce_wchar) '>');

                if (closeTag < 0)
                    return Step::refused;

                input += closeTag + 1;
                return Step::endTag;
            }

            if (input[1] == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                return skipPast (9, "]]>") ? Step::next : Step::refused;

            switch (readStartTag())
            {
                case Tag::empty:
                case Tag::malformed:   return Step::next;
                case Tag::withContent: return Step::child;
                case Tag::refused:     return Step::refused;
            }
        }

        // Text. The reader goes back to before the whitespace and reads it
        // as text, passing over the same comments, up to here; from here on
        // comments are passed over, and any other '<' ends it.
        for (;;)
        {
            if (atComment())
            {
                if (! skipPast (4, "-->"))
                    return Step::refused;
            }
            else if (*input == '<')
            {
                return Step::next;
            }
            else if (*input == 0)
            {
                return Step::refused;
            }
            else if (*input == '&')
            {
                if (! readEntity()) // never "&<", so never markup
                    return Step::refused;
            }
            else
            {
                while (*input != '<' && *input != '&' && *input != 0)
                    ++input;
            }
        }
    }
};

// A String made from a preset file's bytes (String::createStringFromData)
// keeps them as they came when the framework's UTF-8 check
// (CharPointer_UTF8::isValidString) passes them, and reads them as
// Windows-1252 otherwise; String::fromUTF8 keeps them unchecked. That check
// lets through bytes that are not well-formed UTF-8: overlong forms and
// surrogates in JUCE 7, a lead byte followed by bytes that cannot continue
// it in JUCE 8. So the String's own bytes are checked.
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
