// SmilesBuilder: writes the fragment build tree of a name as SMILES and loads
// it.
#include "names/name_smiles_builder.h"

#include <algorithm>

#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "names/name_build_tree.h"
#include "names/name_lexer.h"

namespace tarvic
{

using Parser = MoleculeNameParser;
using SmilesBuilder = Parser::SmilesBuilder;
using SmilesNode = Parser::SmilesNode;
using SmilesRoot = Parser::SmilesRoot;
using FragmentNode = Parser::FragmentNode;
using FragmentNodeBase = Parser::FragmentNodeBase;
using FragmentNodeSubstituent = Parser::FragmentNodeSubstituent;
using FragmentNodeType = Parser::FragmentNodeType;
using FragmentKind = Parser::FragmentKind;
using TokenType = Parser::TokenType;

SmilesBuilder::SmilesBuilder(const Parse& parse) : treeBuilder(new TreeBuilder(parse)), parse(parse)
{
    _initOrganicElements();
}

SmilesBuilder::~SmilesBuilder()
{
}

void SmilesBuilder::_initOrganicElements()
{
    organicElements = {{5, "B"}, {6, "C"}, {7, "N"}, {8, "O"}, {9, "F"}, {15, "P"}, {16, "S"}, {17, "Cl"}, {35, "Br"}};
}

bool SmilesBuilder::checkTrivial() const
{
    for (const Lexeme& lexeme : parse.lexemes)
        if (lexeme.token.type != TokenType::trivial && lexeme.token.type != TokenType::endOfStream)
            return false;
    return true;
}

void SmilesBuilder::buildTrivial(Molecule& molecule)
{
    molecule.clear();
    const Lexeme& lexeme = parse.getNextLexeme();
    // A trivial name with an empty value names a class of isomers (xylol,
    // naphthyridine, ...): reading it as one of them would be a guess.
    if (lexeme.token.type == TokenType::trivial && lexeme.token.value.empty())
        throw Error("trivial name %s names several isomers", lexeme.lexeme.c_str());
    BufferScanner scanner(lexeme.token.value.c_str());
    SmilesLoader loader(scanner);
    loader.loadMolecule(molecule);
}

bool SmilesBuilder::buildTree()
{
    return treeBuilder->processParse();
}

bool SmilesBuilder::buildResult(Molecule& molecule)
{
    molecule.clear();
    auto& roots = treeBuilder->tree.roots;
    if (roots.empty())
        return false;

    // A group named at several locants is written in full at each, so the
    // size is known only from the whole tree; it is checked before any atom
    // is made.
    long long total = 0;
    for (auto& root : roots)
        total = std::min<long long>(total + _countAtoms(root->nodes), MAX_STRUCTURE_ATOMS + 1LL);
    if (total > MAX_STRUCTURE_ATOMS)
        throw Error("structure of more than %d atoms is not supported", MAX_STRUCTURE_ATOMS);

    // Every component continues the one top chain.
    for (auto& root : roots)
        if (!_processNodes(root->nodes, smilesRoot))
            return false;
    _buildSmiles(smilesRoot);

    BufferScanner scanner(smiles.c_str());
    SmilesLoader loader(scanner);
    loader.loadMolecule(molecule);
    return true;
}

// The atoms one level adds, capped just above the structure limit. The depth
// of the levels is bounded by the tree builder's bracket nesting.
long long SmilesBuilder::_countAtoms(std::vector<std::unique_ptr<FragmentNode>>& nodes)
{
    if (nodes.empty())
        return 0;
    const long long cap = MAX_STRUCTURE_ATOMS + 1LL;
    FragmentNodeBase* base = dynamic_cast<FragmentNodeBase*>(nodes.back().get());
    long long total = base == nullptr ? 0 : base->atomCount();
    for (size_t i = 0; i + 1 < nodes.size() && total <= cap; i++)
    {
        auto* substituent = dynamic_cast<FragmentNodeSubstituent*>(nodes[i].get());
        if (substituent == nullptr)
            continue;
        long long copies = (long long)substituent->locants.size();
        long long each = 0;
        if (!substituent->nodes.empty())
            each = _countAtoms(substituent->nodes);
        else if (substituent->kind == FragmentKind::chain)
            each = substituent->atomCount();
        total = std::min(total + std::min(copies * each, cap), cap);
    }
    return total;
}

// The level's base comes first, so its atoms exist before a substituent
// refers to them; the substituents follow from the last to the first.
bool SmilesBuilder::_processNodes(std::vector<std::unique_ptr<FragmentNode>>& nodes, SmilesRoot& chain)
{
    if (nodes.empty())
        return true;
    FragmentNodeBase* base = dynamic_cast<FragmentNodeBase*>(nodes.back().get());
    if (base == nullptr || !_processBaseNode(*base, chain))
        return false;
    for (size_t i = nodes.size() - 1; i-- > 0;)
    {
        if (nodes[i]->type != FragmentNodeType::substituent)
            continue;
        if (!_processSubstNode(static_cast<FragmentNodeSubstituent&>(*nodes[i]), chain))
            return false;
    }
    return true;
}

std::string SmilesBuilder::_atomText(const FragmentNodeBase& node) const
{
    auto it = organicElements.find(node.element.first);
    if (it != organicElements.end() && node.kind != FragmentKind::element)
        return it->second;
    return "[" + node.element.second + "]";
}

bool SmilesBuilder::_processBaseNode(FragmentNodeBase& base, SmilesRoot& chain)
{
    int n = base.atomCount();
    std::string text = _atomText(base);
    for (int i = 0; i < n; i++)
        chain.nodes.emplace_back(text, 1);

    if (chain.nodes.empty())
        return true;
    // A ring closes between the first and the last atom of the whole chain.
    if (base.cyclic)
    {
        chain.nodes.front().text += "1";
        chain.nodes.back().text += "1";
    }
    // A suffix without a locant applies to the first bond.
    if (base.bondOrder != 1)
        chain.nodes.front().bondOrder = base.bondOrder;
    return true;
}

SmilesNode& SmilesBuilder::_atomAt(SmilesRoot& chain, int locant)
{
    int size = (int)chain.nodes.size();
    if (locant < 1 || locant > size)
        throw Error("locant %d is out of range (chain of %d atoms)", locant, size);
    return chain.nodes[locant - 1];
}

bool SmilesBuilder::_processSubstNode(FragmentNodeSubstituent& substituent, SmilesRoot& chain)
{
    // A bracketed group is written in full at each of its locants.
    if (!substituent.nodes.empty())
    {
        for (int locant : substituent.locants)
        {
            SmilesNode& atom = _atomAt(chain, locant);
            atom.branches.emplace_back();
            if (!_processNodes(substituent.nodes, atom.branches.back()))
                return false;
        }
        return true;
    }

    switch (substituent.kind)
    {
    case FragmentKind::chain: {
        int n = substituent.atomCount();
        std::string text = _atomText(substituent);
        for (int locant : substituent.locants)
        {
            SmilesNode& atom = _atomAt(chain, locant);
            atom.branches.emplace_back();
            for (int i = 0; i < n; i++)
                atom.branches.back().nodes.emplace_back(text, 1);
        }
        break;
    }
    case FragmentKind::replacement:
        for (int locant : substituent.locants)
            _calcHydrogens(substituent.element, locant, chain);
        break;
    case FragmentKind::suffixPosition:
        for (int locant : substituent.locants)
        {
            _atomAt(chain, locant).bondOrder = substituent.bondOrder;
            _calcHydrogens(substituent.element, locant, chain);
        }
        break;
    default:
        break;
    }
    return true;
}

// Rewrites the atom at the locant as the element; an element outside the
// organic subset gets a bracket atom with the hydrogens its chain bonds leave
// (bonds to branches are not counted).
void SmilesBuilder::_calcHydrogens(const std::pair<int, std::string>& element, int locant, SmilesRoot& chain)
{
    int number = Element::fromString(element.second.c_str());
    if (number == 6)
        return;

    SmilesNode& atom = _atomAt(chain, locant);
    auto it = organicElements.find(number);
    if (it != organicElements.end())
    {
        atom.text = it->second;
        return;
    }

    int hydrogens = Element::getMaximumConnectivity(number, 0, 0, false);
    if (locant > 1)
        hydrogens -= chain.nodes[locant - 2].bondOrder;
    if (locant < (int)chain.nodes.size())
        hydrogens -= atom.bondOrder;
    if (hydrogens < 1)
        atom.text = "[" + element.second + "]";
    else
        atom.text = "[" + element.second + "H" + std::to_string(hydrogens) + "]";
}

// The bond symbol stands after the atom's branches, just before the next
// atom of the chain.
void SmilesBuilder::_buildSmiles(const SmilesRoot& chain)
{
    for (const SmilesNode& atom : chain.nodes)
    {
        smiles += atom.text;
        for (const SmilesRoot& branch : atom.branches)
        {
            smiles += "(";
            _buildSmiles(branch);
            smiles += ")";
        }
        if (atom.bondOrder == 2)
            smiles += "=";
        else if (atom.bondOrder == 3)
            smiles += "#";
    }
}

} // namespace tarvic
