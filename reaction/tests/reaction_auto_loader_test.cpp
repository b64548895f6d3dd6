// ReactionAutoLoader: each notation reaches its reader for reactions and
// query reactions, the Zcr and CML refusals of queries, the single line in
// SMILES mode, options, nested gzip and the positions the tests start from.
#include "reaction/reaction_auto_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "io/gzip_output.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/base_molecule.h"
#include "molecule/element.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"
#include "reaction/tests/rxnfile_fixtures.h"
#include "reaction/zcr_saver.h"

using namespace tarvic;
using namespace tarvic::rxnfile_test;

namespace
{

// Both one-atom molecules use the atom id "a", so REACTION_CML repeats an id across molecules but
// not inside one.
const std::string CARBON = "<molecule><atomArray><atom id=\"a\" elementType=\"C\"/></atomArray></molecule>";
const std::string OXYGEN = "<molecule><atomArray><atom id=\"a\" elementType=\"O\"/></atomArray></molecule>";
const std::string REACTION_CML = "<?xml version=\"1.0\"?>\n<cml>\n<reaction><reactantList>" + CARBON +
                                 "</reactantList>\n<productList>" + OXYGEN + "</productList></reaction>\n</cml>\n";

// Builds the string from pointer and size, so zero bytes inside packed or binary data are kept
// instead of ending the text.
std::string bytes(const Array<char>& a)
{
    return std::string(a.ptr(), a.size());
}

// Packs data as one gzip stream in memory and returns its raw bytes, which can contain zeros.
std::string gzip(const std::string& data)
{
    Array<char> packed;
    {
        // The inner block destroys both outputs before packed is read. They go in reverse order,
        // so the gzip output ends while its target still exists; reading packed inside the block
        // could miss bytes held back until then.
        ArrayOutput target(packed);
        GZipOutput out(target, 6);
        out.write(data.data(), (int)data.size());
    }
    return bytes(packed);
}

// Wraps the result of one pass in the next, so times is the nesting depth and 0 returns data
// unchanged. The cases below use 4, which still loads, and 5, which is refused as too deep.
std::string gzipTimes(std::string data, int times)
{
    for (int i = 0; i < times; i++)
        data = gzip(data);
    return data;
}

// Reactant and product element lists: "C.C>>C.C" shows each molecule's
// atoms by element.
std::string summary(BaseReaction& rxn)
{
    // Bonds, charges and mapping numbers are not shown: "C=C>>C" and "CC>>C" would both give
    // "CC>>C". An empty reaction gives ">>".
    std::string out;
    // Catalysts are not visited, so a molecule loaded on that side would not show up in a
    // comparison.
    for (int side : {REACTANT, PRODUCT})
    {
        if (side == PRODUCT)
            out += ">>";
        // Reset for each side, so the first product follows ">>" directly without a dot.
        bool first = true;
        for (int i = rxn.sideBegin(side); i != rxn.sideEnd(); i = rxn.sideNext(side, i))
        {
            if (!first)
                out += ".";
            first = false;
            BaseMolecule& mol = rxn.getBaseMolecule(i);
            for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            {
                // An atom without a positive element number prints as "?", which keeps the atom
                // count visible and keeps such numbers away from Element::toString.
                int number = mol.getAtomNumber(v);
                out += number > 0 ? Element::toString(number) : "?";
            }
        }
    }
    return out;
}

// Loads data from its first byte into a new reaction and returns the summary, or "error: " and the
// message. Success and failure thus fit the same expected column of the tables, and the prefix
// tells them apart.
std::string load(const std::string& data, bool query)
{
    // The size is passed because some cases contain zero bytes, one of them as its first byte.
    BufferScanner scanner(data.data(), (int)data.size());
    ReactionAutoLoader loader(scanner);
    try
    {
        if (query)
        {
            QueryReaction rxn;
            loader.loadQueryReaction(rxn);
            return summary(rxn);
        }
        Reaction rxn;
        loader.loadReaction(rxn);
        return summary(rxn);
    }
    catch (Exception& e)
    {
        return std::string("error: ") + e.message();
    }
}

// The refusals of a text that no reader of the loader can take.
const std::string NO_NOTATION = "error: reaction auto loader: the text is in no reaction notation this loader knows: ";
// Has to stay below NO_NOTATION: strings at namespace scope in one file are built in order of
// declaration, and this one is joined from the other.
const std::string NO_ARROW = NO_NOTATION + "a single line without '>>'";
const std::string NO_HEADER = NO_NOTATION + "several lines, but the first is no rxnfile header ('$RXN' or '$RXN V3000')";

// The reaction SMILES reader's own refusal of the text.
std::string rsmilesError(const char* text, bool query)
{
    // Runs the reader directly on the text, so the expected message follows the reader's wording
    // and is not repeated in the table.
    BufferScanner scanner(text);
    RSmilesLoader loader(scanner);
    try
    {
        QueryReaction qrxn;
        Reaction rxn;
        if (query)
            loader.loadQueryReaction(qrxn);
        else
            loader.loadReaction(rxn);
    }
    catch (Exception& e)
    {
        // Uses the same prefix as load(), so the result can stand in the table as an expected
        // error.
        return std::string("error: ") + e.message();
    }
    // Lacks the "error: " prefix, so if the reader ever accepted the text, the table would compare
    // this string exactly and the case would fail.
    return "(no error)";
}

// Makes the Zcr sample by loading reaction SMILES and saving it again, so a failure of the Zcr
// case can come from the saver as well as from the loader.
std::string zcrOf(const char* rsmiles)
{
    BufferScanner scanner(rsmiles);
    RSmilesLoader loader(scanner);
    Reaction rxn;
    loader.loadReaction(rxn);
    Array<char> out;
    ArrayOutput output(out);
    ZcrSaver saver(output);
    saver.saveReaction(rxn);
    return bytes(out);
}

// Replaces line breaks by a length byte in front of each line: "ab\nc\n" becomes byte 2, "ab",
// byte 1, "c". The text has to end in a line break, since start moves on from the last one found,
// and a line has to fit one byte, at most 255 characters.
std::string mdlct(const std::string& text)
{
    std::string out;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        out.push_back((char)line.size());
        out += line;
        start = end + 1;
    }
    return out;
}

// One reactant and one product with different heavy atoms, so swapped sides would show: both
// rxnfile versions have to load as "C>>O".
RxnParts twoMolecules()
{
    RxnParts piece;
    piece.name = "r";
    piece.reactants.push_back(methane());
    piece.products.push_back(water());
    return piece;
}

} // namespace

// Loads the same data as a plain reaction and as a query. The two expectations are separate
// because Zcr and CML data load as the former and are refused as the latter.
TEST(ReactionAutoLoader, NotationsReachTheirReaders)
{
    const std::string rxnfile = rxnfile2000(twoMolecules());
    const struct
    {
        const char* name;
        std::string data;
        // Expected result of load() without query: a summary to match exactly or, if it starts
        // with "error: ", the start of the message.
        std::string plain;
        std::string query;
    } cases[] = {
        {"reaction SMILES", "CC>>CO", "CC>>CO", "CC>>CO"},
        {"reaction SMILES and line break", "CC>>CO\r\n", "CC>>CO", "CC>>CO"},
        {"rxnfile", rxnfile, "C>>O", "C>>O"},
        {"rxnfile V3000", rxnfile3000(twoMolecules()), "C>>O", "C>>O"},
        {"rxnfile in MDLCT form", mdlct(rxnfile), "C>>O", "C>>O"},
        {"gzip reaction SMILES", gzip("CC>>CO"), "CC>>CO", "CC>>CO"},
        {"gzip rxnfile", gzip(rxnfile), "C>>O", "C>>O"},
        {"gzip four times", gzipTimes("CC>>CC", 4), "CC>>CC", "CC>>CC"},
        {"gzip five times", gzipTimes("CC>>CC", 5), "error: reaction auto loader: gzip data nested too deeply",
         "error: reaction auto loader: gzip data nested too deeply"},
        {"Zcr", zcrOf("CC>>CO"), "CC>>CO", "error: reaction auto loader: cannot load query reaction from ZCR format"},
        {"reaction CML", REACTION_CML, "C>>O", "error: reaction auto loader: CML queries not supported"},
        {"gzip reaction CML", gzip(REACTION_CML), "C>>O", "error: reaction auto loader: CML queries not supported"},
        // Three bytes skip the Zcr test; XML without a reaction element is a
        // single line: with a '>' it fails as the reaction SMILES reader
        // does, without one it is in no notation.
        {"ZR2", "ZR2", NO_ARROW, NO_ARROW},
        {"XML without a reaction", "<b>", rsmilesError("<b>", false), rsmilesError("<b>", true)},
        {"XML without a reaction or '>'", "<b/", NO_ARROW, NO_ARROW},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string plain = load(c.data, false);
        std::string query = load(c.data, true);
        // An expected error is a prefix of the message.
        if (c.plain.rfind("error: ", 0) == 0)
        {
            // A position of 0 means that the message starts with the expected text; whatever
            // follows it is free.
            EXPECT_EQ(0u, plain.find(c.plain)) << plain;
        }
        else
        {
            // Compared in full, so if loading fails unexpectedly, the report shows the error
            // message in place of the summary.
            EXPECT_EQ(c.plain, plain);
        }
        // Decided again for the query, because in the Zcr case plain is a summary while query is
        // an error.
        if (c.query.rfind("error: ", 0) == 0)
        {
            EXPECT_EQ(0u, query.find(c.query)) << query;
        }
        else
        {
            EXPECT_EQ(c.query, query);
        }
    }
}

// Once the data is recognised as a notation, the error of its own reader has to come through and
// not be replaced by the general refusal in NO_NOTATION.
TEST(ReactionAutoLoader, ChosenReaderErrorsStand)
{
    // A gzip stream ends in 8 bytes of checksum and length, so cutting 10 also removes the last 2
    // bytes of the packed data.
    const std::string gz = gzip("CC>>CO");
    const struct
    {
        const char* name;
        std::string data;
        const char* expected;
    } cases[] = {
        {"truncated gzip", gz.substr(0, gz.size() - 10), "GZip scanner: end of file in source stream"},
        // Several lines that start as an rxnfile go to the rxnfile reader.
        {"cut rxnfile", "$RXN\n\n", "RXN loader: the text ends inside the header"},
        {"broken reaction CML", "<reaction><reactantList>\n", "reaction CML loader: "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string got = load(c.data, false);
        EXPECT_EQ(0u, got.find(std::string("error: ") + c.expected)) << got;
    }
}

// The number of lines picks the refusal. "CCO\r\n" still counts as a single line and gets
// NO_ARROW, while two lines of reaction SMILES get NO_HEADER although they contain '>>'.
TEST(ReactionAutoLoader, TextInNoNotationIsRefusedForWhatItLacks)
{
    const struct
    {
        const char* name;
        // The byte cases give their length explicitly, since a literal that starts with a zero
        // byte would otherwise become an empty string.
        std::string data;
        const std::string& expected;
    } cases[] = {
        {"molecule SMILES", "CCO", NO_ARROW},
        {"molecule SMILES and line break", "CCO\r\n", NO_ARROW},
        {"random bytes", std::string("\x00\xff\x13\xe7\xc2\xab\x7f\x80", 8), NO_ARROW},
        {"empty text", "", NO_ARROW},
        {"random bytes over lines", std::string("\x00\xff\x13\n\xe7\xc2\r\n\x7f", 9), NO_HEADER},
        {"two lines of SMILES", "CC>>CO\nCC>>CO\n", NO_HEADER},
        {"molfile", "ethanol\n  -PROGRAM-\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n", NO_HEADER},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Matched in full and not as a prefix, so the refusal may not carry any extra text, and it
        // has to be the same for reactions and queries.
        EXPECT_EQ(c.expected, load(c.data, false));
        EXPECT_EQ(c.expected, load(c.data, true));
    }
}

TEST(ReactionAutoLoader, OptionsReachTheReaders)
{
    // A ring closure written with two bond orders: the reaction SMILES
    // reader takes it only with its switch, also for a query.
    for (bool query : {false, true})
    {
        SCOPED_TRACE(query);
        for (bool on : {false, true})
        {
            // The ring bond is opened as double with "=1" and closed as single with "-1". A new
            // scanner and loader for each of the four combinations keep the read position and the
            // switch from carrying over.
            BufferScanner scanner("C=1CCCC-1>>C");
            ReactionAutoLoader loader(scanner);
            loader.ignore_closing_bond_direction_mismatch = on;
            QueryReaction qrxn;
            Reaction rxn;
            if (on)
            {
                EXPECT_NO_THROW(query ? loader.loadQueryReaction(qrxn) : loader.loadReaction(rxn));
            }
            else
            {
                EXPECT_THROW(query ? loader.loadQueryReaction(qrxn) : loader.loadReaction(rxn), Exception);
            }
        }
    }

    // The owned constructors start with every option off.
    Array<char> text;
    text.readString("C>>C", false);
    ReactionAutoLoader from_array(text);
    ReactionAutoLoader from_string("C>>C");
    // Pointers let the loop run the same checks on both loaders themselves, without copying them.
    for (ReactionAutoLoader* loader : {&from_array, &from_string})
    {
        // Checked before loading, so these are the values left by the constructor. One joint test
        // covers the six options, so a failure does not tell which of them was on.
        EXPECT_FALSE(loader->treat_x_as_pseudoatom || loader->ignore_closing_bond_direction_mismatch ||
                     loader->ignore_cistrans_errors || loader->ignore_noncritical_query_features ||
                     loader->force_chiral_flag || loader->ignore_bad_valence);
        Reaction rxn;
        loader->loadReaction(rxn);
        EXPECT_EQ("C>>C", summary(rxn));
    }
}
