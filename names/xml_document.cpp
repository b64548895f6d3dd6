// XmlDocument over TinyXML.
#include "names/xml_document.h"

#include <tinyxml.h>

namespace tarvic
{

XmlDocument::XmlDocument() : _document(new TiXmlDocument())
{
}

// The elements handed out belong to the document, so pointers to them and to their texts end here.
XmlDocument::~XmlDocument()
{
    delete _document;
}

bool XmlDocument::parse(const char* text)
{
    // Drops the nodes of an earlier text, so element pointers taken before a second parse become
    // invalid.
    _document->Clear();
    _document->Parse(text, nullptr, TIXML_ENCODING_UTF8);
    return !_document->Error();
}

const TiXmlElement* XmlDocument::firstElement(const char* name) const
{
    return _document->FirstChildElement(name);
}

// A null element gives null here and in the functions below, so lookups can be chained and checked
// once at the end.
const TiXmlElement* xmlFirstChild(const TiXmlElement* element, const char* name)
{
    return element == nullptr ? nullptr : element->FirstChildElement(name);
}

const TiXmlElement* xmlNextSibling(const TiXmlElement* element)
{
    return element == nullptr ? nullptr : element->NextSiblingElement();
}

const char* xmlAttribute(const TiXmlElement* element, const char* name)
{
    return element == nullptr ? nullptr : element->Attribute(name);
}

const char* xmlText(const TiXmlElement* element)
{
    return element == nullptr ? nullptr : element->GetText();
}

} // namespace tarvic
