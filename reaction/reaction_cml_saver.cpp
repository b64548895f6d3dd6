// ReactionCmlSaver: the frame lines, the three member lists and one molecule
// writer for all members.
#include "reaction/reaction_cml_saver.h"

#include <cstring>
#include <string>

#include <tinyxml.h>

#include "interchange/cml_saver.h"
#include "io/output.h"
#include "reaction/reaction.h"

namespace tarvic
{

// Writes a reaction as CML text straight to the output: an optional document frame, the reaction
// element with its title, and a list for each role that has members. The molecules are written by
// one CmlSaver on the same output, so its text falls between the list tags in call order. Nothing
// is buffered here, and an error part way leaves the text written so far.
ReactionCmlSaver::ReactionCmlSaver(Output& output) : omit_cml_wrapper(false), _output(output)
{
}

void ReactionCmlSaver::saveReaction(Reaction& rxn)
{
    if (!omit_cml_wrapper)
    {
        _output.writeStringCR("<?xml version=\"1.0\" ?>");
        _output.writeStringCR("<cml>");
    }

    // Tests the buffer and not the length: a name with a buffer but no characters still gives an
    // empty title attribute.
    if (rxn.name.ptr() != nullptr)
    {
        // The length is bounded by the stored size, because the name may lack a terminating zero.
        std::string title(rxn.name.ptr(), strnlen(rxn.name.ptr(), rxn.name.size()));
        if (title.find('"') != std::string::npos)
            throw Error("can not save reaction with '\"' in title");
        // Escaped as the molecule writer's attributes are, so that '&' and
        // '<' in a name keep the text well-formed.
        std::string escaped;
        TiXmlBase::EncodeString(title, &escaped);
        _output.printf("<reaction title=\"%s\">\n", escaped.c_str());
    }
    else
        _output.writeStringCR("<reaction>");

    CmlSaver saver(_output);
    // Otherwise each molecule would bring a document frame of its own into the middle of the list.
    saver.omit_cml_wrapper = true;
    if (rxn.reactantsCount() > 0)
    {
        _output.writeStringCR("<reactantList>");
        for (int i = rxn.reactantBegin(); i != rxn.reactantEnd(); i = rxn.reactantNext(i))
            saver.saveMolecule(rxn.getMolecule(i));
        _output.writeStringCR("</reactantList>");
    }
    if (rxn.productsCount() > 0)
    {
        _output.writeStringCR("<productList>");
        for (int i = rxn.productBegin(); i != rxn.productEnd(); i = rxn.productNext(i))
            saver.saveMolecule(rxn.getMolecule(i));
        _output.writeStringCR("</productList>");
    }
    // Catalysts go out as spectators, the list that ReactionCmlLoader reads back as catalysts.
    if (rxn.catalystCount() > 0)
    {
        _output.writeStringCR("<spectatorList>");
        for (int i = rxn.catalystBegin(); i != rxn.sideEnd(); i = rxn.catalystNext(i))
            saver.saveMolecule(rxn.getMolecule(i));
        _output.writeStringCR("</spectatorList>");
    }

    _output.writeStringCR("</reaction>");
    if (!omit_cml_wrapper)
        _output.writeStringCR("</cml>");
}

} // namespace tarvic
