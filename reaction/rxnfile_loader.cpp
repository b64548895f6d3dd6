// RxnfileLoader: the rxnfile frame of V2000 and V3000 files.
#include "reaction/rxnfile_loader.h"

#include <climits>
#include <cstring>

#include "base/reusable_variables_pool.h"
#include "formats/molfile_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"
#include "reaction/reaction_size_limit.h"

namespace tarvic
{

namespace
{

// Reads a reaction file in either of two layouts, checking the frame line by line and handing each
// molecule to one MolfileLoader that works on the same scanner. The header must come first,
// because it sets _v3000 and the three counts that steer the later steps. Reactants, products and
// then catalysts follow in file order, each molecule being added to the reaction first and filled
// afterwards. _part names the section being read, for the error raised when the text ends too
// early.
bool isBlank(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

// Reads up to max decimal numbers separated by blanks from text, as a
// formatted scan of "%d %d %d" does; returns how many were read. A number
// beyond int reads as INT_MAX or INT_MIN.
int scanNumbers(const char* text, int* values, int max)
{
    const char* p = text;
    int count = 0;
    while (count < max)
    {
        while (isBlank((unsigned char)*p))
            p++;
        // A sign counts only with a digit right after it; "2 -" yields one number and ends the
        // scan.
        bool minus = false;
        const char* start = p;
        if (*p == '+' || *p == '-')
            minus = *p++ == '-';
        if (!isDigit(*p))
        {
            p = start;
            break;
        }
        // Digits are still consumed once v has passed INT_MAX but no longer added, so v stays
        // below INT_MAX * 10 + 10 and cannot overflow. "99999999999" stops growing at 9999999999
        // and is then cut to INT_MAX.
        long long v = 0;
        for (; isDigit(*p); p++)
            if (v <= INT_MAX)
                v = v * 10 + (*p - '0');
        if (minus)
            v = -v;
        values[count++] = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : (int)v);
    }
    // Slots past the returned count are left untouched, so the caller sets their defaults
    // beforehand.
    return count;
}

} // namespace

// Options are copied into the molecule reader when a load starts, so set them between construction
// and the load call.
RxnfileLoader::RxnfileLoader(Scanner& scanner)
    : treat_x_as_pseudoatom(false), ignore_noncritical_query_features(false), force_chiral_flag(false),
      ignore_bad_valence(false), _scanner(scanner), _reaction(nullptr), _plain_reaction(nullptr),
      _query_reaction(nullptr), _v3000(false), _part("header"), _n_reactants(0), _n_products(0), _n_catalysts(0)
{
}

RxnfileLoader::~RxnfileLoader()
{
}

// _readMol chooses the kind of molecule by whether _query_reaction is null, so both pointers are
// set again on each load.
void RxnfileLoader::loadReaction(Reaction& reaction)
{
    _reaction = &reaction;
    _plain_reaction = &reaction;
    _query_reaction = nullptr;
    _loadReaction();
}

void RxnfileLoader::loadQueryReaction(QueryReaction& reaction)
{
    _reaction = &reaction;
    _plain_reaction = nullptr;
    _query_reaction = &reaction;
    _loadReaction();
}

void RxnfileLoader::_loadReaction()
{
    // Clearing comes before any reading, so a load that fails leaves the molecules added up to
    // that point, not the old content.
    _reaction->clear();
    _part = "header";
    try
    {
        _readParts();
    }
    catch (Scanner::Error&)
    {
        // Any other refusal of the scanner passes on as it is; the molfile
        // reader names the block a molecule of the file ends in itself.
        if (!MolfileLoader::_cutOffAt(_scanner))
            throw;
        // Gives the section begun last, for example "the text ends inside the products".
        throw Error("the text ends inside the %s", _part);
    }
}

void RxnfileLoader::_readParts()
{
    // One reader serves all molecules, so these settings hold for the whole reaction.
    MolfileLoader loader(_scanner);
    loader.stereochemistry_options = stereochemistry_options;
    loader.treat_x_as_pseudoatom = treat_x_as_pseudoatom;
    loader.ignore_noncritical_query_features = ignore_noncritical_query_features;
    loader.force_chiral_flag = force_chiral_flag;
    loader.ignore_bad_valence = ignore_bad_valence;

    _readRxnHeader();

    _part = "reactants";
    _readReactantsHeader();
    for (int i = 0; i < _n_reactants; i++)
    {
        // The molecule exists before its text is read; if reading fails, it stays in the reaction
        // as far as it was filled.
        int idx = _reaction->addReactant();
        _readMolHeader();
        _readMol(loader, idx);
        // Checked after each molecule and not once at the end, so the check follows the reaction
        // as it grows.
        checkReactionSize<Error>(*_reaction);
    }
    _readReactantsFooter();

    _part = "products";
    _readProductsHeader();
    for (int i = 0; i < _n_products; i++)
    {
        int idx = _reaction->addProduct();
        _readMolHeader();
        _readMol(loader, idx);
        checkReactionSize<Error>(*_reaction);
    }
    _readProductsFooter();

    // The catalyst section is looked for only when the count is positive, whereas the V3000 frames
    // of reactants and products are required even for a count of 0.
    if (_n_catalysts > 0)
    {
        _part = "agents";
        _readCatalystsHeader();
        for (int i = 0; i < _n_catalysts; i++)
        {
            int idx = _reaction->addCatalyst();
            _readMolHeader();
            _readMol(loader, idx);
            checkReactionSize<Error>(*_reaction);
        }
        _readCatalystsFooter();
    }
}

// The match is exact: a trailing blank or another version gives 0, which _readRxnHeader refuses.
int RxnfileLoader::headerVersion(const char* line)
{
    if (std::strcmp(line, "$RXN") == 0)
        return 2000;
    if (std::strcmp(line, "$RXN V3000") == 0)
        return 3000;
    return 0;
}

void RxnfileLoader::_readRxnHeader()
{
    POOLED_LOCAL(Array<char>, line);
    _scanner.readLine(line, true);
    int version = headerVersion(line.ptr());
    if (version == 0)
        throw Error("bad header %s", line.ptr());
    _v3000 = version == 3000;

    // The second line is the name; the two after it are dropped, which leaves the scanner at the
    // counts line.
    _scanner.readLine(_reaction->name, true);
    _scanner.skipLine();
    _scanner.skipLine();

    if (_v3000)
        _readCounts3000();
    else
        _readCounts2000();
}

// "M  V30 COUNTS r p [c]": the first 14 characters are not looked at.
void RxnfileLoader::_readCounts3000()
{
    POOLED_LOCAL(Array<char>, line);
    // "M  V30 COUNTS " is 14 characters long, so "M  V30 COUNTS 2 1" leaves "2 1": two reactants,
    // one product and no catalysts.
    _scanner.skip(14);
    _scanner.readLine(line, true);
    int counts[3] = {0, 0, 0};
    int n = scanNumbers(line.ptr(), counts, 3);
    if (n < 2)
        throw Error("error reading counts: %s", line.ptr());
    _n_reactants = counts[0];
    _n_products = counts[1];
    _n_catalysts = n == 3 ? counts[2] : 0;
}

// Three-character fields: reactants, products and, when it reads as a
// number, catalysts.
void RxnfileLoader::_readCounts2000()
{
    POOLED_LOCAL(Array<char>, line);
    _scanner.readLine(line, false);
    // The fields go by width, not by blanks: "  2  1  3" reads as 2, 1 and 3. A failure in the
    // first two is passed on; only the third may be missing.
    BufferScanner fields(line);
    _n_reactants = fields.readIntFix(3);
    _n_products = fields.readIntFix(3);
    _n_catalysts = 0;
    try
    {
        _n_catalysts = fields.readIntFix(3);
    }
    catch (Exception&)
    {
        // Absent, blank or not a number: no catalysts.
    }
}

// Uses up one line, which must equal expected to the last character. message is a format with a
// single %s, filled with the line found.
void RxnfileLoader::_expectLine(const char* expected, const char* message)
{
    POOLED_LOCAL(Array<char>, line);
    _scanner.readLine(line, true);
    if (std::strcmp(line.ptr(), expected) != 0)
        throw Error(message, line.ptr());
}

// V2000 has no frame around its sections, so nothing is read there and the next line is already a
// molecule's "$MOL".
void RxnfileLoader::_readReactantsHeader()
{
    if (_v3000)
        _expectLine("M  V30 BEGIN REACTANT", "bad reactants header: %s");
}

void RxnfileLoader::_readReactantsFooter()
{
    if (_v3000)
        _expectLine("M  V30 END REACTANT", "bad reactants footer: %s");
}

void RxnfileLoader::_readProductsHeader()
{
    if (_v3000)
        _expectLine("M  V30 BEGIN PRODUCT", "bad products header: %s");
}

void RxnfileLoader::_readProductsFooter()
{
    if (_v3000)
        _expectLine("M  V30 END PRODUCT", "bad products footer: %s");
}

// The keyword in the file is AGENT, although the code speaks of catalysts.
void RxnfileLoader::_readCatalystsHeader()
{
    if (_v3000)
        _expectLine("M  V30 BEGIN AGENT", "bad catalysts header: %s");
}

void RxnfileLoader::_readCatalystsFooter()
{
    if (_v3000)
        _expectLine("M  V30 END AGENT", "bad agents footer: %s");
}

// The opposite of the section frames: V2000 puts a line before each molecule, while in V3000 the
// connection table follows directly.
void RxnfileLoader::_readMolHeader()
{
    if (!_v3000)
        _expectLine("$MOL", "bad molecule header: %s");
}

void RxnfileLoader::_readMol(MolfileLoader& loader, int idx)
{
    if (_query_reaction != nullptr)
    {
        QueryMolecule& mol = _query_reaction->getQueryMolecule(idx);
        if (_v3000)
            loader.loadQueryCtab3000(mol);
        else
            loader.loadQueryMolecule(mol);
        // Rxnfiles carry no ignorable mapping numbers: one clear flag per
        // atom, so that readers of the flags find every atom.
        Array<int>& ignorable = _query_reaction->getIgnorableAAMArray(idx);
        // Sized after the load, when the atoms exist, and by vertexEnd, so that an atom index can
        // be used directly as a position.
        ignorable.clear_resize(mol.vertexEnd());
        ignorable.zerofill();
    }
    else
    {
        if (_v3000)
            loader.loadCtab3000(_plain_reaction->getMolecule(idx));
        else
            loader.loadMolecule(_plain_reaction->getMolecule(idx));
    }
}

} // namespace tarvic
