// XmlNesting: the depth TinyXML would reach, with what it passes over.
#include "interchange/xml_nesting.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tarvic;

TEST(XmlNestingTest, MeasuresElementDepth)
{
    struct Case
    {
        const char* text;
        int depth;
    };
    const Case cases[] = {
        {"", 0},
        {"text only", 0},
        {"<a/>", 0},
        {"<a><b/></a>", 1},
        {"<a><b></b><c><d/></c></a>", 2},
        {"<a x=\"1\" y='2'/>", 0},
        // Stray end tags never take the depth below 0.
        {"</x></y><a><b>", 2},
        // Passed over: comments, CDATA, declarations, processing
        // instructions, quoted values.
        {"<a><!-- <b><c> --></a>", 1},
        {"<a><![CDATA[<b><c>]]></a>", 1},
        {"<?xml version=\"1.0\"?><!DOCTYPE x><a/>", 0},
        {"<a t=\"<b><c>\" u='<d>'>", 1},
        {"<a t=\"x/\">", 1},
        {"<a t=x/>", 0},
        // TinyXML ends these at the first '>', so the pass does too and
        // counts what follows.
        {"<?pi a=\"></x>\"?><a><b>", 2},
        {"<!x \"><a><b>", 2},
        {"< a=\"><b><c>\">", 2},
        // An unterminated comment or tag hides nothing TinyXML would read.
        {"<a><!-- <b>", 1},
        {"<a><b", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.depth, XmlNesting::measure(c.text, (int)strlen(c.text)));
    }
}
