// MoleculeNameParser::SmilesBuilder: the last stage of the name parser. It
// decides whether a name is trivial, runs the tree builder otherwise, writes
// the fragment build tree as SMILES through a tree of chains (SmilesRoot, a
// chain of atoms; SmilesNode, one atom with the branches hanging from it) and
// loads that text with the SMILES reader.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "molecule/structure_limits.h"
#include "names/molecule_name_parser.h"

namespace tarvic
{

struct MoleculeNameParser::SmilesRoot
{
    // The chain's atoms in writing order; the positions of the name are
    // 1-based positions here.
    std::vector<SmilesNode> nodes;
};

struct MoleculeNameParser::SmilesNode
{
    SmilesNode(const std::string& text, int bond_order) : text(text), bondOrder(bond_order)
    {
    }

    std::vector<SmilesRoot> branches;
    // The atom as written, with a ring-closure digit where a ring closes.
    std::string text;
    // Order of the bond to the next atom of the chain: 1, 2 or 3.
    int bondOrder;
};

class MoleculeNameParser::SmilesBuilder
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "MoleculeNameParser::SmilesBuilder");

    // A name never makes a structure larger than one structure may be.
    static constexpr int MAX_STRUCTURE_ATOMS = ::tarvic::MAX_STRUCTURE_ATOMS;

    explicit SmilesBuilder(const Parse& parse);
    ~SmilesBuilder();

    SmilesBuilder(const SmilesBuilder&) = delete;
    SmilesBuilder& operator=(const SmilesBuilder&) = delete;

    // True when the stream holds nothing but trivial names and its end; the
    // read position does not move.
    bool checkTrivial() const;
    // Loads the structure of the first lexeme's trivial name.
    void buildTrivial(Molecule& molecule);
    bool buildTree();
    // Writes and loads the structure of the build tree; false when the tree
    // has no root.
    bool buildResult(Molecule& molecule);

    std::unique_ptr<TreeBuilder> treeBuilder;
    const Parse& parse;
    std::string smiles;
    SmilesRoot smilesRoot;
    std::map<int, std::string> organicElements;

private:
    void _initOrganicElements();
    bool _processNodes(std::vector<std::unique_ptr<FragmentNode>>& nodes, SmilesRoot& chain);
    bool _processBaseNode(FragmentNodeBase& base, SmilesRoot& chain);
    bool _processSubstNode(FragmentNodeSubstituent& substituent, SmilesRoot& chain);
    void _calcHydrogens(const std::pair<int, std::string>& element, int locant, SmilesRoot& chain);
    void _buildSmiles(const SmilesRoot& chain);

    std::string _atomText(const FragmentNodeBase& node) const;
    static SmilesNode& _atomAt(SmilesRoot& chain, int locant);
    static long long _countAtoms(std::vector<std::unique_ptr<FragmentNode>>& nodes);
};

} // namespace tarvic
