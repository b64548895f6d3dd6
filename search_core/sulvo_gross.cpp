// SulvoGross: the query grammar, the row filter and the formula check.
#include "search_core/sulvo_gross.h"

#include <cstdio>

#include "base/reusable_variables_pool.h"
#include "descriptors/molecule_gross_formula.h"
#include "interchange/molecule_auto_loader.h"
#include "io/scanner.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "search_core/sulvo_index.h"
#include "search_core/vorzo_context.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{
const int LAST_ELEMENT = 118;

// Count arrays may end before the heaviest elements, so an index past the end reads as none of
// that element.
int countOf(const Array<int>& counts, int element)
{
    return element < counts.size() ? counts[element] : 0;
}
} // namespace

SulvoGross::SulvoGross(VorzoContext& context) : _context(&context), _sign(0)
{
    // The terminator makes getConditions return a valid empty string before a query is parsed.
    _conditions.push(0);
}

void SulvoGross::parseQuery(Scanner& scanner)
{
    scanner.skipSpace();
    if (scanner.isEOF())
        throw Error("expected one of '<= >= =', got the end of the text");
    char c = scanner.readChar();
    if (c == '>' || c == '<')
    {
        // The end is tested before the second character is read, so a lone '>' gives this error;
        // strict relations are not accepted.
        if (scanner.isEOF() || scanner.readChar() != '=')
            throw Error("expecting '=' after '%c'", c);
        _sign = c == '>' ? 1 : -1;
    }
    else if (c == '=')
        _sign = 0;
    else
        throw Error("expected one of '<= >= =', got %c", c);

    MoleculeGrossFormula::fromString(scanner, _query_gross);
    _buildConditions();
}

void SulvoGross::parseQuery(const Array<char>& buffer)
{
    BufferScanner scanner(buffer);
    parseQuery(scanner);
}

void SulvoGross::parseQuery(const char* text)
{
    BufferScanner scanner(text);
    parseQuery(scanner);
}

// Turns the parsed relation and formula into filter text. The pieces are appended without
// terminators so that they join, and one zero closes the whole. ">= C6 H6" gives "cnt_C >= 6 AND
// cnt_H >= 6". Other elements, such as chlorine, get no term, so rows that pass can still fail
// checkGross.
void SulvoGross::_buildConditions()
{
    _conditions.clear();
    if (_sign == 0)
    {
        // The writer of the index record's gross text: equal formulas give
        // equal texts.
        POOLED_LOCAL(Array<char>, gross);
        MoleculeGrossFormula::toString(_query_gross, gross, false);
        _conditions.appendString("gross = '", false);
        _conditions.appendString(gross.ptr(), false);
        _conditions.appendString("'", false);
    }
    else
    {
        bool first = true;
        for (int element : SulvoIndex::counted_elements)
        {
            int count = countOf(_query_gross, element);
            // A lower limit of zero excludes no row. For "<=" the zero terms must stay: "<= C6 H6"
            // needs "cnt_N <= 0" to drop rows with nitrogen.
            if (_sign > 0 && count <= 0)
                continue;
            char term[64];
            snprintf(term, sizeof(term), "%scnt_%s %s %d", first ? "" : " AND ", Element::toString(element),
                     _sign > 0 ? ">=" : "<=", count);
            _conditions.appendString(term, false);
            first = false;
        }
    }
    _conditions.push(0);
}

const char* SulvoGross::getConditions() const
{
    return _conditions.ptr();
}

// Compares element by element and stops at the first violation. Against C7 H8, a query of C6 H6
// passes with ">=", but fails with "<=" at hydrogen, since 8 > 6.
bool SulvoGross::checkGross(const Array<int>& target) const
{
    // Starts at hydrogen: entry 0 and entries above 118 are not compared.
    for (int n = 1; n <= LAST_ELEMENT; n++)
    {
        int query = countOf(_query_gross, n);
        int have = countOf(target, n);
        if (_sign > 0 && query > 0 && have < query)
            return false;
        if (_sign < 0 && have > query)
            return false;
        if (_sign == 0 && have != query)
            return false;
    }
    return true;
}

bool SulvoGross::checkGross(const char* target) const
{
    POOLED_LOCAL(Array<int>, counts);
    MoleculeGrossFormula::fromString(target, counts);
    return checkGross(counts);
}

bool SulvoGross::checkMolecule(Scanner& scanner)
{
    POOLED_LOCAL(Molecule, mol);
    POOLED_LOCAL(Array<int>, counts);
    {
        MoleculeAutoLoader loader(scanner);
        _context->setLoaderSettings(loader);
        loader.loadMolecule(mol);
    }
    // The same collector fills the index record's counts, so both are counted alike.
    MoleculeGrossFormula::collect(mol, counts);
    return checkGross(counts);
}

bool SulvoGross::checkMolecule(const Array<char>& buffer)
{
    BufferScanner scanner(buffer);
    return checkMolecule(scanner);
}

} // namespace vorzo_core
