// SulvoTautomer: the tautomer searcher of a molecule search context, for the
// tautomer substructure search (the query may match any tautomer of a part
// of the target) and the exact tautomer search, with the context's
// tautomer rules.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/ptr_array.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule.h"

namespace tarvic
{
class Scanner;
}

namespace vorzo_core
{

class VorzoContext;

class SulvoTautomer
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "tautomer matcher");

    explicit SulvoTautomer(VorzoContext& context);

    SulvoTautomer(const SulvoTautomer&) = delete;
    SulvoTautomer& operator=(const SulvoTautomer&) = delete;

    // Option texts whose first word is "TAU", for the substructure and the
    // exact search; false for any other text, null included.
    bool parseSub(const char* options);
    bool parseExact(const char* options);
    // The condition words: TAU, R1 to R32, R*, HYD, R-C and the method words
    // (read, but matching always uses the RSMARTS method).
    void setParameters(const char* conditions);
    void setParams(int rules, bool force_hydrogens, bool ring_chain, bool substructure);

    // A query molecule for the substructure search, a molecule for the
    // exact one (whose aromatic hydrogens must be placeable). The model
    // decides which of its rings are aromatic, as for the targets; the
    // match tries it aromatized, then in each Kekule form of those rings.
    void loadQuery(tarvic::Scanner& scanner);
    void loadQuery(const tarvic::Array<char>& buffer);
    void loadQuery(const char* text);

    // The query's gross formula without hydrogens: the start of the gross
    // text of every tautomer of it. Built on the first request.
    const char* getQueryGross();
    // fingerprintSize() bytes of the "sub-tau" fingerprint of an aromatized
    // copy of the query, built on the first request.
    const unsigned char* getQueryFingerprint();

    void loadTarget(tarvic::Scanner& scanner);
    void loadTarget(const tarvic::Array<char>& buffer);
    void loadTarget(const char* text);
    bool matchLoadedTarget();
    bool matchBinary(tarvic::Scanner& cmf);
    bool matchBinary(const tarvic::Array<char>& cmf);

    void getHighlightedTarget(tarvic::Array<char>& out);

    bool substructure() const
    {
        return _substructure;
    }
    int rules() const
    {
        return _rules;
    }
    bool forceHydrogens() const
    {
        return _force_hydrogens;
    }
    bool ringChain() const
    {
        return _ring_chain;
    }

    // Highlighted output restores the target's own bond orders.
    bool keep_bond_orders;

private:
    bool _parse(const char* options, bool substructure);
    void _prepareTarget(bool aromatize);
    bool _match(bool highlight);

    int _rules;
    bool _force_hydrogens;
    bool _ring_chain;
    bool _substructure;
    VorzoContext* _context;
    tarvic::AutoPtr<tarvic::BaseMolecule> _query;
    // The query written in each of its Kekule forms; empty where it has
    // none (it is matched as it is).
    tarvic::PtrArray<tarvic::BaseMolecule> _query_forms;
    // The aromatized query keeps aromatic rings, which the match tries
    // before the forms.
    bool _query_aromatic;
    tarvic::Molecule _target;
    tarvic::Array<char> _query_gross_str;
    tarvic::Array<unsigned char> _query_fp;
    // Each of the two derived fields belongs to the current query.
    bool _query_gross_ready;
    bool _query_fp_ready;
    tarvic::Array<int> _target_bond_orders;
};

} // namespace vorzo_core
