// XmlNesting: how deep the elements of an XML text nest, measured in one
// pass before TinyXML parses the text: TinyXML parses and frees nested
// elements recursively, so a deep enough text from outside would exhaust the
// stack of the thread that reads it. Also how much markup the text holds,
// which bounds the memory of the parsed document, and whether it holds a
// zero byte, where TinyXML would stop reading.
#pragma once

#include "base/array.h"
#include "molecule/structure_limits.h"

namespace tarvic
{

class XmlNesting
{
public:
    // The deepest nesting the readers accept.
    static constexpr int MAX_DEPTH = 256;

    // The deepest element nesting of the text, never less than what TinyXML
    // reaches when it parses it: comments, CDATA sections, processing
    // instructions, declarations and quoted attribute values are passed
    // over as TinyXML passes over them, a self-closing element does not
    // nest, and a stray end tag never takes the depth below 0.
    static int measure(const char* text, int length);

    // Elements and attributes a structure document may hold: the document
    // in memory takes about 150 bytes per item, and a structure of the
    // largest size (one atom element with up to seven attributes per atom,
    // a bond element with two per bond) needs fewer.
    static constexpr long long MAX_MARKUP = 12LL * MAX_STRUCTURE_ATOMS;

    // An upper bound of the elements and attributes of the text: its '<'
    // and '=' characters.
    static long long countMarkup(const char* text, int length);

    // Whether the text holds a zero byte. XML never does, and TinyXML would
    // take the first one as the end of the text, reading a document cut
    // short there (a label cut in the middle, say) without an error.
    static bool holdsZeroByte(const char* text, int length);

    // Whether the readers refuse the text before TinyXML sees it, with the
    // reason in why: a zero byte, elements nested deeper than MAX_DEPTH,
    // more markup than MAX_MARKUP.
    static bool refuse(const char* text, int length, Array<char>& why);
};

} // namespace tarvic
