// XmlNesting: how deep the elements of an XML text nest, measured in one
// pass before TinyXML parses the text: TinyXML parses and frees nested
// elements recursively, so a deep enough text from outside would exhaust the
// stack of the thread that reads it.
#pragma once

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
};

} // namespace tarvic
