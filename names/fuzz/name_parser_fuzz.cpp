// Feeds arbitrary text to the name parser, as the molecule auto-loader hands
// it every single-line input the SMILES reader refuses: the lexer reads the
// stream to its end, then the whole parse runs. A toolkit error is allowed;
// anything else (a crash, a sanitizer report, another exception type, a hang
// or a large allocation) is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/exception.h"
#include "molecule/molecule.h"
#include "names/name_lexer.h"

using namespace tarvic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));

    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    try
    {
        MoleculeNameParser::Parse parse(lower);
        parse.scan();
        while (parse.getNextLexeme().token.type != MoleculeNameParser::TokenType::endOfStream)
        {
        }
    }
    catch (Exception&)
    {
    }

    try
    {
        Molecule mol;
        MoleculeNameParser parser;
        parser.parseMolecule(text.c_str(), mol);
    }
    catch (Exception&)
    {
    }
    return 0;
}
