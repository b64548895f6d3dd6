// The fragment build tree of a name and its builder. Each chain of the name
// (the parent chain, each substituent, each bracketed group) is a base node
// with an atom count and its suffix data; each substituent hangs on numbered
// positions (locants) of the chain of its level. TreeBuilder reads a lexeme
// stream from the front with the current node as its cursor.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "names/molecule_name_parser.h"

namespace tarvic
{

class MoleculeNameParser::FragmentNode : public NonCopyable
{
public:
    FragmentNode();
    virtual ~FragmentNode();

    void insert(FragmentNode* node);
    // Inserts `node` just before `child`; false, inserting nothing, when
    // `child` is not a child of this node.
    bool insertBefore(FragmentNode* node, FragmentNode* child);

    FragmentNodeType type;
    FragmentNode* parent;
    std::vector<std::unique_ptr<FragmentNode>> nodes;
};

class MoleculeNameParser::FragmentNodeRoot : public FragmentNode
{
public:
    FragmentNodeRoot();
};

class MoleculeNameParser::FragmentNodeBase : public FragmentNode
{
public:
    FragmentNodeBase();

    // Pops the multiplier stack and returns the sum of its values, the node's
    // atom count.
    int combineMultipliers();
    // The atom count, combined once; a group written at several locants
    // keeps the count of its first conversion.
    int atomCount();

    std::pair<int, std::string> element;
    int isomerism;
    std::vector<std::pair<int, TokenType>> multipliers;
    std::vector<int> substitutedLocants;
    std::vector<int> replacedLocants;
    int bonding;
    int bondOrder;
    int substituentSuffix;
    bool cyclic;
    FragmentKind kind;

private:
    int _atom_count;
};

class MoleculeNameParser::FragmentNodeSubstituent : public FragmentNodeBase
{
public:
    FragmentNodeSubstituent();

    std::vector<int> locants;
    int fragmentMultiplier;
    bool expectFragmentMultiplier;
};

class MoleculeNameParser::FragmentBuildTree : public NonCopyable
{
public:
    FragmentBuildTree();

    void addRoot();

    FragmentNodeRoot* currentRoot;
    std::vector<std::unique_ptr<FragmentNodeRoot>> roots;
};

class MoleculeNameParser::TreeBuilder
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "MoleculeNameParser::TreeBuilder");

    // Limits that keep a name's structure small whatever the name says.
    static constexpr int MAX_CHAIN_ATOMS = 10000;
    static constexpr int MAX_LOCANT = 10000;
    static constexpr int MAX_NESTING = 100;

    explicit TreeBuilder(const Parse& parse);
    ~TreeBuilder();

    TreeBuilder(const TreeBuilder&) = delete;
    TreeBuilder& operator=(const TreeBuilder&) = delete;

    // Reads the whole stream; false when a lexeme cannot be applied.
    bool processParse();

    FragmentBuildTree tree;
    bool startNewSubstituent;
    FragmentNode* current;
    const Parse& parse;

private:
    void _initBuildTree();
    bool _processParse();
    bool _checkParserOption(uint64_t mask) const;
    FragmentNodeBase* _getCurrentBase() const;
    FragmentNodeBase* _getParentBase() const;
    bool _upOneLevel();
    static int _strToInt(const std::string& text);

    bool _processAlkane(Lexeme& lexeme);
    bool _processAlkaneBase(Lexeme& lexeme);
    bool _processAlkaneSuffix(Lexeme& lexeme);
    void _processSuffix(Lexeme& lexeme);
    bool _processMultiplier(Lexeme& lexeme);
    bool _processBasicMultiplier(Lexeme& lexeme);
    bool _processFactorMultiplier(Lexeme& lexeme);
    bool _processSeparator(Lexeme& lexeme);
    bool _processPunctuation(Lexeme& lexeme);
    bool _processLocant(Lexeme& lexeme);
    bool _processBasicElement(Lexeme& lexeme);
    bool _processFlags(Lexeme& lexeme);
    bool _processSkeletal(Lexeme& lexeme);
    bool _processSkeletalPrefix(Lexeme& lexeme);

    FragmentNodeBase* _currentAsBase() const;
    FragmentNodeSubstituent* _currentAsSubstituent() const;
    const Lexeme* _nextUnread() const;
    FragmentNodeSubstituent* _openSubstituent();
    static bool _pushMultiplier(FragmentNodeBase& node, int value, TokenType type);

    int _bracket_depth;
};

} // namespace tarvic
