// ReactionCmlLoader: the document, the reaction element and its three lists.
#include "reaction/reaction_cml_loader.h"

#include <tinyxml.h>

#include "base/reusable_variables_pool.h"
#include "interchange/cml_loader.h"
#include "interchange/xml_nesting.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "reaction/reaction.h"
#include "reaction/reaction_size_limit.h"

namespace tarvic
{

namespace
{

// "molecule" in any letter case, ASCII only.
bool isMoleculeElement(const char* name)
{
    static const char molecule[] = "molecule";
    // sizeof counts the terminating zero, so the whole name has to match: "molecules" fails at
    // index 8, and a shorter name fails at its own zero, before anything beyond it is read.
    for (int i = 0; i < (int)sizeof(molecule); i++)
    {
        char c = name[i];
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        if (c != molecule[i])
            return false;
    }
    return true;
}

} // namespace

ReactionCmlLoader::ReactionCmlLoader(Scanner& scanner) : ignore_bad_valence(false), _scanner(scanner)
{
}

void ReactionCmlLoader::loadReaction(Reaction& rxn)
{
    // Cleared before anything can fail, so after an error the reaction holds at most the molecules
    // added by this load.
    rxn.clear();

    POOLED_LOCAL(Array<char>, buf);
    _scanner.readAll(buf);
    POOLED_LOCAL(Array<char>, why);
    // Has to run before the parse, since TinyXML descends recursively into nested elements. The
    // zero that Parse needs is added only afterwards, so the size passed here covers the text
    // alone.
    if (XmlNesting::refuse(buf.ptr(), buf.size(), why))
        throw Error("%s", why.ptr());
    buf.push(0);

    TiXmlDocument xml;
    xml.Parse(buf.ptr(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (xml.Error())
        throw Error("XML parsing error: %s", xml.ErrorDesc());

    TiXmlHandle document(&xml);
    TiXmlElement* reaction = document.FirstChildElement("reaction").ToElement();
    // A handle passes a missing element on as null, so a document without a cml root ends in the
    // error below.
    if (reaction == nullptr)
        reaction = document.FirstChildElement("cml").FirstChildElement("reaction").ToElement();
    if (reaction == nullptr)
        throw Error("no <reaction>?");

    const char* title = reaction->Attribute("title");
    if (title != nullptr)
        rxn.name.readString(title, true);

    POOLED_LOCAL(Molecule, mol);
    static const char* const lists[] = {"reactantList", "productList", "spectatorList"};
    // The role is the index into lists and picks the add call below, so both have to stay in step.
    // The order of the roles also fixes the order of the molecules, whatever order the lists have
    // in the document.
    for (int role = 0; role < 3; role++)
    {
        TiXmlElement* list = reaction->FirstChildElement(lists[role]);
        if (list == nullptr)
            continue;
        for (TiXmlElement* elem = list->FirstChildElement(); elem != nullptr; elem = elem->NextSiblingElement())
        {
            if (!isMoleculeElement(elem->Value()))
                continue;
            TiXmlHandle handle(elem);
            CmlLoader loader(handle);
            loader.stereochemistry_options = stereochemistry_options;
            loader.ignore_bad_valence = ignore_bad_valence;
            // One pooled molecule serves all elements, which is why the reaction is given copies.
            loader.loadMolecule(mol);
            if (role == 0)
                rxn.addReactantCopy(mol, nullptr, nullptr);
            else if (role == 1)
                rxn.addProductCopy(mol, nullptr, nullptr);
            else
                rxn.addCatalystCopy(mol, nullptr, nullptr);
            // Checked after each addition, so an oversized reaction stops the load at once.
            checkReactionSize<Error>(rxn);
        }
    }
}

} // namespace tarvic
