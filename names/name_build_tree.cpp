// TreeBuilder: interprets a lexeme stream into a fragment build tree.
// Numerals and alkane stems add to the current node's multiplier stack,
// suffixes close a chain and move back to the chain of the enclosing level,
// locants open substituents, brackets open and close nested levels and a
// blank opens a new component.
#include "names/name_build_tree.h"

#include <algorithm>
#include <climits>

#include "molecule/element.h"
#include "names/name_lexer.h"

namespace tarvic
{

using Parser = MoleculeNameParser;
using FragmentNode = Parser::FragmentNode;
using FragmentNodeBase = Parser::FragmentNodeBase;
using FragmentNodeSubstituent = Parser::FragmentNodeSubstituent;
using FragmentBuildTree = Parser::FragmentBuildTree;
using FragmentNodeType = Parser::FragmentNodeType;
using FragmentKind = Parser::FragmentKind;
using TreeBuilder = Parser::TreeBuilder;
using TokenType = Parser::TokenType;
using Lexeme = Parser::Lexeme;

// ---- nodes ----

FragmentNode::FragmentNode() : type(FragmentNodeType::none), parent(nullptr)
{
}

FragmentNode::~FragmentNode()
{
}

// Takes ownership of `node` and makes it the last child. The last child of a level is read as that
// level's base, so substituents must go in through insertBefore instead.
void FragmentNode::insert(FragmentNode* node)
{
    node->parent = this;
    nodes.emplace_back(node);
}

// On success this node owns `node`. When `child` is not among the children the list stays
// unchanged, and the caller still owns `node` and must free it.
bool FragmentNode::insertBefore(FragmentNode* node, FragmentNode* child)
{
    node->parent = this;
    for (size_t i = 0; i < nodes.size(); i++)
    {
        if (nodes[i].get() == child)
        {
            nodes.emplace(nodes.begin() + i, node);
            return true;
        }
    }
    return false;
}

Parser::FragmentNodeRoot::FragmentNodeRoot()
{
    type = FragmentNodeType::root;
}

FragmentNodeBase::FragmentNodeBase()
    : element(1, ""), isomerism(0), bonding(0), bondOrder(1), substituentSuffix(0), cyclic(false),
      kind(FragmentKind::unset), _atom_count(-1)
{
    type = FragmentNodeType::base;
}

// Empties the stack while adding it up, so a second call returns 0. For example, the entries 6 and
// 40 give 46.
int FragmentNodeBase::combineMultipliers()
{
    int sum = 0;
    while (!multipliers.empty())
    {
        sum += multipliers.back().first;
        multipliers.pop_back();
    }
    return sum;
}

// The sum is kept because combineMultipliers consumes the stack. -1 means not yet computed; 0 is a
// valid count. Numerals pushed after the first call are no longer counted, so call this only once
// the tree is complete.
int FragmentNodeBase::atomCount()
{
    if (_atom_count < 0)
        _atom_count = combineMultipliers();
    return _atom_count;
}

FragmentNodeSubstituent::FragmentNodeSubstituent() : fragmentMultiplier(1), expectFragmentMultiplier(false)
{
    type = FragmentNodeType::substituent;
}

// A tree has a root from the start, so currentRoot is never null.
FragmentBuildTree::FragmentBuildTree() : currentRoot(nullptr)
{
    addRoot();
}

void FragmentBuildTree::addRoot()
{
    roots.emplace_back(new FragmentNodeRoot());
    currentRoot = roots.back().get();
}

// ---- the builder ----

TreeBuilder::TreeBuilder(const Parse& parse)
    : startNewSubstituent(true), current(nullptr), parse(parse), _bracket_depth(0)
{
}

TreeBuilder::~TreeBuilder()
{
}

bool TreeBuilder::processParse()
{
    _initBuildTree();
    return _processParse();
}

// Each component starts with its base as the root's only child. Later substituents are inserted
// before it, which keeps the base last, where _getCurrentBase looks for it.
void TreeBuilder::_initBuildTree()
{
    FragmentNodeBase* node = new FragmentNodeBase();
    tree.currentRoot->insert(node);
    current = node;
}

bool TreeBuilder::_processParse()
{
    while (true)
    {
        Lexeme& lexeme = parse.getNextLexeme();
        // _processLocant may handle a multiplier or a suffix ahead of its turn and mark it
        // processed. Running it again here would apply it to the wrong node.
        if (lexeme.processed)
            continue;
        TokenType type = lexeme.token.type;
        if (type == TokenType::endOfStream)
            return true;
        if (type == TokenType::invalid || type == TokenType::text)
            return false;

        const std::string& name = lexeme.token.name;
        bool ok = true;
        if (name == "alkanes")
            ok = _processAlkane(lexeme);
        else if (name == "multiplier")
            ok = _processMultiplier(lexeme);
        else if (name == "separator")
            ok = _processSeparator(lexeme);
        else if (name == "basicElement")
            ok = _processBasicElement(lexeme);
        else if (name == "flags")
            ok = _processFlags(lexeme);
        else if (name == "skeletal")
            ok = _processSkeletal(lexeme);
        // Trivial names inside a systematic name have no effect.
        if (!ok)
            return false;
    }
}

bool TreeBuilder::_checkParserOption(uint64_t mask) const
{
    return (getMoleculeNameParserInstance().getOptions() & mask) == mask;
}

// Finds the base of the level that `current` belongs to. A base is its own answer; for a
// substituent it is the last child of the common parent, because _openSubstituent places every
// substituent before the base.
FragmentNodeBase* TreeBuilder::_getCurrentBase() const
{
    if (current == nullptr)
        return nullptr;
    if (current->type == FragmentNodeType::base)
        return static_cast<FragmentNodeBase*>(current);
    if (current->parent == nullptr || current->parent->nodes.empty())
        return nullptr;
    return dynamic_cast<FragmentNodeBase*>(current->parent->nodes.back().get());
}

// A bracketed level hangs below a node of the enclosing level, so the enclosing base is the last
// child two steps up. For the base of a component the parent is the root, which has no parent, and
// the result is null.
FragmentNodeBase* TreeBuilder::_getParentBase() const
{
    if (current == nullptr || current->parent == nullptr || current->parent->parent == nullptr)
        return nullptr;
    const auto& nodes = current->parent->parent->nodes;
    if (nodes.empty())
        return nullptr;
    return dynamic_cast<FragmentNodeBase*>(nodes.back().get());
}

// At the top level of a component there is no enclosing base, so leaving it
// succeeds only at the end of the stream.
bool TreeBuilder::_upOneLevel()
{
    if (parse.peekNextToken(TokenType::endOfStream))
        return true;
    if (current->type == FragmentNodeType::base && current->parent == nullptr)
        return false;
    startNewSubstituent = true;
    FragmentNodeBase* base = _getParentBase();
    if (base == nullptr)
        return false;
    current = base;
    return true;
}

// The decimal number at the start of the text, as the C library's base-10
// conversion reads it, held within the int range.
int TreeBuilder::_strToInt(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        i++;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++)
    {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX)
        {
            // One past INT_MAX marks an overflow for both signs: it becomes INT_MAX when positive
            // and INT_MIN when negative. Stopping here also keeps `value` itself from overflowing
            // on a long run of digits.
            value = (long long)INT_MAX + 1;
            break;
        }
    }
    if (negative)
        return value > INT_MAX ? INT_MIN : (int)-value;
    return value > INT_MAX ? INT_MAX : (int)value;
}

// The cast also holds for a substituent, which is a base node with extra fields. `current` is only
// ever set to a base or a substituent, never to a root.
FragmentNodeBase* TreeBuilder::_currentAsBase() const
{
    return static_cast<FragmentNodeBase*>(current);
}

FragmentNodeSubstituent* TreeBuilder::_currentAsSubstituent() const
{
    if (current == nullptr || current->type != FragmentNodeType::substituent)
        return nullptr;
    return static_cast<FragmentNodeSubstituent*>(current);
}

const Lexeme* TreeBuilder::_nextUnread() const
{
    if (parse.currentLexeme >= parse.lexemes.size())
        return nullptr;
    return &parse.lexemes[parse.currentLexeme];
}

// A chain holds at most MAX_CHAIN_ATOMS atoms, however its numerals compose.
bool TreeBuilder::_pushMultiplier(FragmentNodeBase& node, int value, TokenType type)
{
    long long sum = value;
    for (const auto& entry : node.multipliers)
        sum += entry.first;
    if (value < 0 || sum > MAX_CHAIN_ATOMS)
        return false;
    node.multipliers.emplace_back(value, type);
    return true;
}

// Places a new substituent in the current level just before its base.
FragmentNodeSubstituent* TreeBuilder::_openSubstituent()
{
    FragmentNodeBase* base = _getCurrentBase();
    FragmentNodeSubstituent* node = new FragmentNodeSubstituent();
    if (current->parent == nullptr || base == nullptr || !current->parent->insertBefore(node, base))
    {
        // The tree did not take the node over, so it is freed here.
        delete node;
        return nullptr;
    }
    current = node;
    return node;
}

// ---- lexeme handlers ----

bool TreeBuilder::_processAlkane(Lexeme& lexeme)
{
    if (lexeme.token.type == TokenType::bases)
        return _processAlkaneBase(lexeme);
    if (lexeme.token.type == TokenType::suffixes)
        return _processAlkaneSuffix(lexeme);
    return true;
}

// The stem counts atoms of whichever node is current: in 2-methylbutane "meth" goes to the
// substituent opened by the locant, and "but" to the base, because "yl" has moved back to it.
bool TreeBuilder::_processAlkaneBase(Lexeme& lexeme)
{
    FragmentNodeBase* base = _currentAsBase();
    base->kind = FragmentKind::chain;
    return _pushMultiplier(*base, _strToInt(lexeme.token.value), TokenType::basic);
}

void TreeBuilder::_processSuffix(Lexeme& lexeme)
{
    FragmentNodeBase* base = _currentAsBase();
    // A node that already has a stem or an element keeps its kind. One that reaches its suffix
    // with neither, like the node opened by the 2 of 2-butene, only marks where the suffix
    // applies, and counts as one atom below.
    if (base->kind == FragmentKind::unset)
        base->kind = FragmentKind::suffixPosition;
    base->element = {6, "C"};
    if (base->multipliers.empty())
        base->multipliers.emplace_back(1, TokenType::basic);

    // In each case bondOrder, bonding and substituentSuffix add up to 4, the valence of carbon:
    // "ane" 1+3+0, "yl" 1+2+1, "ene" 2+2+0, "yne" 3+1+0. Keep that sum when adding a suffix.
    const std::string& text = lexeme.lexeme;
    if (text == "ane")
    {
        base->bondOrder = 1;
        base->bonding = 3;
        base->substituentSuffix = 0;
    }
    else if (text == "yl")
    {
        base->bondOrder = 1;
        base->bonding = 2;
        base->substituentSuffix = 1;
    }
    else if (text == "ene")
    {
        base->bondOrder = 2;
        base->bonding = 2;
        base->substituentSuffix = 0;
    }
    else if (text == "yne" || text == "yn")
    {
        base->bondOrder = 3;
        base->bonding = 1;
        base->substituentSuffix = 0;
    }

    if (current->type == FragmentNodeType::substituent)
    {
        FragmentNodeBase* level_base = _getCurrentBase();
        if (level_base == nullptr)
            throw Error("Can't get current level base node");
        level_base->element = {6, "C"};
        // The suffix completes this substituent, so the next locant must open a new one rather
        // than join its list.
        startNewSubstituent = true;
    }
}

bool TreeBuilder::_processAlkaneSuffix(Lexeme& lexeme)
{
    _processSuffix(lexeme);

    // A closing bracket will leave the level itself.
    if (!parse.peekNextToken(TokenType::closingBracket))
    {
        if (current->type == FragmentNodeType::substituent)
        {
            FragmentNodeBase* base = _getCurrentBase();
            if (base == nullptr)
                return false;
            current = base;
        }
        else if (current->type == FragmentNodeType::base)
        {
            if (!_upOneLevel())
                return false;
        }
    }
    // Needed when _processLocant calls this ahead of the stream: the main loop meets the same
    // lexeme later and must skip it.
    lexeme.processed = true;
    return true;
}

bool TreeBuilder::_processMultiplier(Lexeme& lexeme)
{
    if (lexeme.token.type == TokenType::factor)
        return _processFactorMultiplier(lexeme);
    if (lexeme.token.type == TokenType::basic)
        return _processBasicMultiplier(lexeme);
    return true;
}

// After a comma-separated locant list the numeral counts copies of the substituent; anywhere else
// it counts atoms. In 2,3-dimethylbutane "di" must equal the two locants and sets
// fragmentMultiplier to 2, leaving the chain length alone.
bool TreeBuilder::_processBasicMultiplier(Lexeme& lexeme)
{
    int n = _strToInt(lexeme.token.value);

    FragmentNodeSubstituent* substituent = _currentAsSubstituent();
    if (substituent != nullptr && substituent->expectFragmentMultiplier)
    {
        if (n != (int)substituent->locants.size())
            throw Error("Locants and fragment multiplier don't match");
        substituent->fragmentMultiplier = n;
        // Stay in copy-counting mode only if a factor follows to scale this numeral; otherwise the
        // next numeral already belongs to the chain.
        substituent->expectFragmentMultiplier = parse.peekNextToken(TokenType::factor);
        lexeme.processed = true;
        return true;
    }

    FragmentNodeBase* base = _currentAsBase();
    if (!_pushMultiplier(*base, n, lexeme.token.type))
        return false;
    base->kind = FragmentKind::chain;
    lexeme.processed = true;
    return true;
}

bool TreeBuilder::_processFactorMultiplier(Lexeme& lexeme)
{
    int n = _strToInt(lexeme.token.value);

    FragmentNodeSubstituent* substituent = _currentAsSubstituent();
    if (substituent != nullptr && substituent->expectFragmentMultiplier)
    {
        if (substituent->fragmentMultiplier != 1)
        {
            // Multiplied in 64 bits so that the limit is checked on the true product before it is
            // narrowed to int.
            long long product = (long long)substituent->fragmentMultiplier * n;
            if (product > MAX_LOCANT)
                return false;
            substituent->fragmentMultiplier = (int)product;
        }
        substituent->expectFragmentMultiplier = false;
        lexeme.processed = true;
        return true;
    }

    // A factor multiplies the numeral before it: "tetra" "conta" is 40.
    FragmentNodeBase* base = _currentAsBase();
    long long value = n;
    if (!base->multipliers.empty())
    {
        value *= base->multipliers.back().first;
        // The product replaces the numeral instead of joining it. With 6 and 4 on the stack, a
        // factor of 10 leaves 6 and 40, a chain of 46 atoms.
        base->multipliers.pop_back();
    }
    if (value > MAX_CHAIN_ATOMS || !_pushMultiplier(*base, (int)value, TokenType::basic))
        return false;
    base->kind = FragmentKind::chain;
    lexeme.processed = true;
    return true;
}

bool TreeBuilder::_processSeparator(Lexeme& lexeme)
{
    switch (lexeme.token.type)
    {
    case TokenType::punctuation:
        return _processPunctuation(lexeme);
    case TokenType::openingBracket: {
        if (parse.peekNextToken(TokenType::closingBracket))
            return false;
        // Nesting is bounded, and so are the depths of the tree and of the
        // SMILES written from it.
        if (_bracket_depth >= MAX_NESTING)
            return false;
        FragmentNodeBase* node = new FragmentNodeBase();
        node->kind = FragmentKind::chain;
        // The bracket's base becomes a child of the current node. For 2-(1-methylethyl) the outer
        // substituent then holds the inner methyl substituent followed by this base, and the
        // closing bracket returns from here straight to the base of the outer level.
        current->insert(node);
        current = node;
        startNewSubstituent = true;
        _bracket_depth++;
        break;
    }
    case TokenType::closingBracket:
        if (!_upOneLevel())
            return false;
        // The bracket check compares only totals, so a closing bracket may come before its opening
        // one; the depth must not drop below zero.
        if (_bracket_depth > 0)
            _bracket_depth--;
        break;
    case TokenType::locant:
        return _processLocant(lexeme);
    default:
        break;
    }
    lexeme.processed = true;
    return true;
}

bool TreeBuilder::_processPunctuation(Lexeme& lexeme)
{
    if (lexeme.lexeme == ",")
    {
        // A comma has meaning only between locants, so a substituent must already be open. It
        // announces a list, and a list calls for a numeral that gives the number of copies.
        FragmentNodeSubstituent* substituent = _currentAsSubstituent();
        if (substituent == nullptr)
            return false;
        substituent->expectFragmentMultiplier = true;
    }
    else if (lexeme.lexeme == " ")
    {
        tree.addRoot();
        _initBuildTree();
    }
    lexeme.processed = true;
    return true;
}

// Records the locant on both the substituent and the base of its level, then looks ahead to see
// what it numbers. It fails if no further locant, suffix or skeletal prefix follows before the end
// of the stream.
bool TreeBuilder::_processLocant(Lexeme& lexeme)
{
    int locant = _strToInt(lexeme.token.value);
    if (locant <= 0 || locant > MAX_LOCANT)
        return false;

    if (startNewSubstituent)
    {
        if (_openSubstituent() == nullptr)
            return false;
        // Further locants of the same list, as in 2,3-dimethyl, now join this substituent.
        startNewSubstituent = false;
    }

    FragmentNodeSubstituent* substituent = _currentAsSubstituent();
    FragmentNodeBase* base = _getCurrentBase();
    if (substituent == nullptr || base == nullptr)
        return false;
    substituent->locants.push_back(locant);
    base->substitutedLocants.push_back(locant);

    if (_checkParserOption(MoleculeNameParser::IUPAC_STRICT))
    {
        lexeme.processed = true;
        return true;
    }

    // Without the strict option, a locant list before a suffix numbers that
    // suffix at once (2-butene, 1,3-hexadiene).
    const Lexeme* next = _nextUnread();
    // More locants follow; only the last one of the list decides what the whole list numbers.
    if (next != nullptr && next->token.type == TokenType::punctuation && next->lexeme == ",")
    {
        lexeme.processed = true;
        return true;
    }

    size_t x = parse.currentLexeme;
    for (; x < parse.lexemes.size(); x++)
    {
        TokenType type = parse.lexemes[x].token.type;
        if (type == TokenType::locant || type == TokenType::suffixes || type == TokenType::skeletal_prefix ||
            type == TokenType::endOfStream)
            break;
    }
    if (x >= parse.lexemes.size() || parse.lexemes[x].token.type == TokenType::endOfStream)
        return false;

    Lexeme& found = parse.lexemes[x];
    // "yl" ends a substituent's own name, so its stem and suffix are left to the main loop.
    // Another locant or a skeletal prefix found first also means that this locant does not number
    // a suffix directly.
    if (found.token.type != TokenType::suffixes || found.lexeme == "yl")
    {
        lexeme.processed = true;
        return true;
    }
    // In 2-butene the "ene" is applied to the new substituent now, which makes the base current
    // again. "but" then adds its 4 atoms to the base, and the main loop skips "ene".
    if (substituent->locants.size() == 1)
        return _processAlkaneSuffix(found);
    // The locant itself has been read, so x is at least 1 and this index is valid. In
    // 1,3-hexadiene this is "di": it is checked against the two locants before "ene" is applied,
    // and both are skipped later.
    Lexeme& before = parse.lexemes[x - 1];
    if (before.token.type == TokenType::basic)
    {
        if (!_processMultiplier(before))
            return false;
        return _processAlkaneSuffix(found);
    }
    lexeme.processed = true;
    return true;
}

bool TreeBuilder::_processBasicElement(Lexeme& lexeme)
{
    if (current->type != FragmentNodeType::base)
        return false;
    const std::string& value = lexeme.token.value;
    size_t cut = value.find('_');
    if (cut == std::string::npos)
        return false;

    // The value is split at the underscore: "17_Cl" would give the element {17, "Cl"}, the same
    // form as the {6, "C"} set for carbon.
    FragmentNodeBase* base = _currentAsBase();
    base->element = {_strToInt(value.substr(0, cut)), value.substr(cut + 1)};
    base->kind = FragmentKind::element;
    if (!_pushMultiplier(*base, 1, TokenType::basic))
        return false;
    lexeme.processed = true;
    return true;
}

bool TreeBuilder::_processFlags(Lexeme& lexeme)
{
    const std::string& text = lexeme.lexeme;
    if (text == "cyclo")
    {
        FragmentNodeBase* base = _getCurrentBase();
        if (base == nullptr || base->cyclic)
            return false;
        // A second "cyclo" on the same base fails the parse.
        base->cyclic = true;
    }
    else if (text == "cis" || text == "trans")
    {
        if (current->type != FragmentNodeType::base && current->type != FragmentNodeType::substituent)
            return false;
        _currentAsBase()->isomerism = text == "cis" ? 1 : 2;
    }
    else
        return false;
    lexeme.processed = true;
    return true;
}

bool TreeBuilder::_processSkeletal(Lexeme& lexeme)
{
    if (lexeme.token.type == TokenType::skeletal_prefix)
        return _processSkeletalPrefix(lexeme);
    return true;
}

// A replacement prefix without a locant replaces position 1.
bool TreeBuilder::_processSkeletalPrefix(Lexeme& lexeme)
{
    FragmentNodeSubstituent* substituent = _currentAsSubstituent();
    if (substituent == nullptr)
    {
        FragmentNodeBase* base = _getCurrentBase();
        substituent = _openSubstituent();
        if (substituent == nullptr)
            return false;
        substituent->locants.push_back(1);
        // `base` cannot be null here: _openSubstituent succeeds only when the level has one. The 1
        // added to an empty list is moved to replacedLocants below, just like a written locant.
        if (base->substitutedLocants.empty())
            base->substitutedLocants.push_back(1);
    }

    const std::string& value = lexeme.token.value;
    size_t cut = value.find('_');
    if (cut == std::string::npos)
        return false;
    std::string symbol = value.substr(cut + 1);

    // Here the number before the underscore is the bonding, not the atomic number, which is looked
    // up from the symbol: "2_O" would give bonding 2 and the element of "O".
    substituent->element = {Element::fromString(symbol.c_str()), symbol};
    substituent->kind = FragmentKind::replacement;
    substituent->bondOrder = 1;
    substituent->bonding = _strToInt(value.substr(0, cut));
    if (!_pushMultiplier(*substituent, 1, TokenType::basic))
        return false;

    FragmentNodeBase* base = _getCurrentBase();
    if (base == nullptr)
        return false;
    // _processLocant entered these positions as substituted before the prefix was known. Each
    // locant moves one entry, so a position listed twice is moved twice, and entries from other
    // substituents stay.
    for (int locant : substituent->locants)
    {
        auto it = std::find(base->substitutedLocants.begin(), base->substitutedLocants.end(), locant);
        if (it != base->substitutedLocants.end())
        {
            base->substitutedLocants.erase(it);
            base->replacedLocants.push_back(locant);
        }
    }

    // The replacement is complete without a suffix of its own, so the stem that follows must count
    // atoms of the base, and the next locant starts a new substituent.
    current = base;
    startNewSubstituent = true;
    lexeme.processed = true;
    return true;
}

} // namespace tarvic
