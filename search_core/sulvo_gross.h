// SulvoGross: the gross formula searcher of a molecule search context: a
// relation and a formula, the row filter it gives over the element-count
// columns of the index's shadow table, and the check of a target formula.
#pragma once

#include "base/array.h"
#include "base/exception.h"

namespace tarvic
{
class Scanner;
}

namespace vorzo_core
{

class VorzoContext;

class SulvoGross
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "gross formula");

    explicit SulvoGross(VorzoContext& context);

    SulvoGross(const SulvoGross&) = delete;
    SulvoGross& operator=(const SulvoGross&) = delete;

    // ">=", "<=" or "=", then a formula ("C6 H6").
    void parseQuery(tarvic::Scanner& scanner);
    void parseQuery(const tarvic::Array<char>& buffer);
    void parseQuery(const char* text);

    // Terms over the counted-element columns joined by " AND ", or the
    // gross text compared whole for "="; empty when no counted element
    // bounds a ">=" query.
    const char* getConditions() const;

    // Counts indexed by atomic number.
    bool checkGross(const tarvic::Array<int>& target) const;
    // A formula text.
    bool checkGross(const char* target) const;
    // A molecule in any notation, implicit hydrogens counted.
    bool checkMolecule(tarvic::Scanner& scanner);
    bool checkMolecule(const tarvic::Array<char>& buffer);

    int getSign() const
    {
        return _sign;
    }

private:
    void _buildConditions();

    VorzoContext* _context;
    tarvic::Array<int> _query_gross;
    int _sign;
    tarvic::Array<char> _conditions;
};

} // namespace vorzo_core
