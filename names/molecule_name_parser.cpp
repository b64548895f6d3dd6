// MoleculeNameParser: the front of the name parser (the order of the stages,
// the bracket check and the front's errors), its options and the per-session
// parser instance.
#include "names/molecule_name_parser.h"

#include "base/tlscont.h"
#include "molecule/molecule.h"
#include "names/name_build_tree.h"
#include "names/name_dictionary.h"
#include "names/name_lexer.h"
#include "names/name_smiles_builder.h"

namespace tarvic
{

namespace
{

// The dictionary is built from constant texts and only read afterwards, so
// one serves every parser of the process; the auto-loader constructs a parser
// for every line it cannot read as SMILES. A build that fails is tried again
// by the next parser.
const MoleculeNameParser::DictionaryManager& sharedDictionary()
{
    static const MoleculeNameParser::DictionaryManager dictionary;
    return dictionary;
}

std::string asciiLower(const char* text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return result;
}

} // namespace

MoleculeNameParser::MoleculeNameParser() : options(0), dictionaryManager(sharedDictionary())
{
}

MoleculeNameParser::~MoleculeNameParser()
{
}

MoleculeNameParser& getMoleculeNameParserInstance()
{
    static _SessionLocalContainer<MoleculeNameParser> MoleculeNameParser_self;
    return MoleculeNameParser_self.getLocalCopy();
}

void MoleculeNameParser::parseMolecule(const char* name, Molecule& molecule)
{
    try
    {
        std::string lower = asciiLower(name);
        _checkBrackets(lower);

        Parse parse(lower);
        parse.scan();
        if (parse.hasFailures)
        {
            std::string joined;
            for (const std::string& failure : parse.failures)
                joined += failure + " ";
            throw Error("Cannot parse input %s due to errors: %s", name, joined.c_str());
        }

        SmilesBuilder builder(parse);
        if (builder.checkTrivial())
        {
            builder.buildTrivial(molecule);
            return;
        }
        if (!builder.buildTree())
        {
            molecule.clear();
            throw Error("Cannot construct the build tree for name %s", name);
        }
        if (!builder.buildResult(molecule))
        {
            molecule.clear();
            throw Error("Cannot build a resulting structure for name %s", name);
        }
    }
    catch (Exception&)
    {
        throw;
    }
    catch (...)
    {
        // Callers catch toolkit errors only; nothing else may leave.
        molecule.clear();
        throw Error("Cannot build a resulting structure for name %s", name);
    }
}

// The three kinds of brackets are counted together; their order plays no
// part.
void MoleculeNameParser::_checkBrackets(const std::string& name)
{
    int counter = 0;
    for (char c : name)
    {
        if (c == '(' || c == '[' || c == '{')
            counter++;
        else if (c == ')' || c == ']' || c == '}')
            counter--;
    }
    if (counter != 0)
        throw Error("Opening and closing brackets don't match: %d", counter);
}

void MoleculeNameParser::setOptions(const char* text)
{
    if (text == nullptr)
        return;
    std::string words(text);
    size_t i = 0;
    while (i < words.size())
    {
        while (i < words.size() && (words[i] == ' ' || words[i] == '\t'))
            i++;
        size_t end = i;
        while (end < words.size() && words[end] != ' ' && words[end] != '\t')
            end++;
        if (end > i)
            _setOption(words.substr(i, end - i));
        i = end;
    }
}

void MoleculeNameParser::_setOption(const std::string& option)
{
    if (option.empty() || (option[0] != '+' && option[0] != '-'))
        throw Error("Invalid option notation: %s", option.c_str());
    if (option.compare(1, std::string::npos, "IUPAC_STRICT") == 0)
    {
        if (option[0] == '+')
            options |= IUPAC_STRICT;
        else
            options &= ~IUPAC_STRICT;
    }
}

} // namespace tarvic
