// Reads the first line of the input as a reaction SMARTS and every further
// line as a monomer SMILES for the reactant of its line number modulo the
// reactant count; builds the products (at most 50, depth 2) through the
// product enumerator, once in tube mode and once with one tube, self
// reaction and products fed back, and runs the first line as a
// transformation on each monomer, all under a 1 s timeout. A toolkit error
// (a refused text or rule, the timeout) is allowed; a crash, a sanitizer
// report, another exception type, a hang or a large allocation is a fault.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "reaction/query_reaction.h"
#include "reaction/rsmiles_loader.h"
#include "reaction_matching/reaction_product_enumerator.h"
#include "reaction_matching/reaction_transformation.h"

using namespace tarvic;

namespace
{

std::vector<std::string> lines(const uint8_t* data, size_t size)
{
    std::vector<std::string> out;
    size_t from = 0;
    while (from <= size)
    {
        const uint8_t* end = (const uint8_t*)memchr(data + from, '\n', size - from);
        size_t to = end == nullptr ? size : (size_t)(end - data);
        out.emplace_back((const char*)data + from, to - from);
        from = to + 1;
    }
    return out;
}

bool loadRule(const std::string& text, QueryReaction& rule)
{
    try
    {
        BufferScanner scanner(text.c_str(), (int)text.size());
        RSmilesLoader loader(scanner);
        loader.smarts_mode = true;
        loader.loadQueryReaction(rule);
        return rule.reactantsCount() > 0;
    }
    catch (Exception&)
    {
        return false;
    }
}

bool loadMolecule(const std::string& text, Molecule& mol)
{
    try
    {
        BufferScanner scanner(text.c_str(), (int)text.size());
        SmilesLoader loader(scanner);
        loader.loadMolecule(mol);
        return true;
    }
    catch (Exception&)
    {
        return false;
    }
}

void count(Molecule& /*product*/, Array<int>& /*monomers*/, Array<int>& /*mapping*/, void* userdata)
{
    ++*static_cast<int*>(userdata);
}

void enumerate(QueryReaction& rule, std::vector<Molecule*>& monomers, std::vector<int>& reactants, bool one_tube)
{
    try
    {
        ReactionProductEnumerator enumerator(rule);
        enumerator.max_products = 50;
        enumerator.max_depth = 2;
        enumerator.one_tube = one_tube;
        enumerator.self_reaction = one_tube;
        enumerator.products_as_monomers = one_tube;
        int delivered = 0;
        enumerator.product_proc = count;
        enumerator.userdata = &delivered;
        // The tube grid wants each reactant's monomers as one run.
        for (int r = rule.reactantBegin(); r != rule.reactantEnd(); r = rule.reactantNext(r))
            for (size_t i = 0; i < monomers.size(); i++)
                if (reactants[i] == r)
                    enumerator.addMonomer(r, *monomers[i]);
        enumerator.buildProducts();
    }
    catch (Exception&)
    {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> text = lines(data, size);
    AutoCancellationHandler timeout(new TimeoutCancellationHandler(1000));

    QueryReaction rule;
    if (!loadRule(text[0], rule))
        return 0;

    std::vector<int> reactant_list;
    for (int r = rule.reactantBegin(); r != rule.reactantEnd(); r = rule.reactantNext(r))
        reactant_list.push_back(r);

    std::vector<Molecule*> monomers;
    std::vector<int> reactants;
    PtrArray<Molecule> owned;
    for (size_t line = 1; line < text.size(); line++)
    {
        Molecule* mol = owned.add(new Molecule());
        if (!loadMolecule(text[line], *mol))
            continue;
        monomers.push_back(mol);
        reactants.push_back(reactant_list[(line - 1) % reactant_list.size()]);
    }

    enumerate(rule, monomers, reactants, false);
    enumerate(rule, monomers, reactants, true);

    ReactionTransformation transformation;
    transformation.cancellation = getCancellationHandler();
    for (Molecule* monomer : monomers)
    {
        try
        {
            Array<int> mapping;
            transformation.transform(*monomer, rule, &mapping);
        }
        catch (Exception&)
        {
        }
    }
    return 0;
}
