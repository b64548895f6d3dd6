// XmlDocument: a thin layer over the XML parser for reading built-in and
// outside XML texts: parse a text, walk elements by name and in document
// order, read attributes and element texts as pointers that are null when
// missing.
#pragma once

#include "base/non_copyable.h"

class TiXmlDocument;
class TiXmlElement;

namespace tarvic
{

class XmlDocument : public NonCopyable
{
public:
    XmlDocument();
    ~XmlDocument();

    // Parses the zero-terminated text; false when it is not well-formed.
    bool parse(const char* text);

    // The first element of the document's top level with this name, or null.
    const TiXmlElement* firstElement(const char* name) const;

private:
    TiXmlDocument* _document;
};

// The first child element of `element` with this name, or null.
const TiXmlElement* xmlFirstChild(const TiXmlElement* element, const char* name);
// The next sibling element of `element` in document order, or null.
const TiXmlElement* xmlNextSibling(const TiXmlElement* element);
// The attribute's value, or null when the element has no such attribute.
const char* xmlAttribute(const TiXmlElement* element, const char* name);
// The element's text, or null when it has none.
const char* xmlText(const TiXmlElement* element);

} // namespace tarvic
