// SulvoExact: the exact searcher of a molecule search context (a query and
// the conditions that must agree), and the component hashes that the index
// stores for every molecule and the exact search looks candidates up by.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/reusable_obj_array.h"
#include "molecule/molecule.h"

namespace tarvic
{
class Scanner;
}

namespace vorzo_core
{

class VorzoContext;

class SulvoExact
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "exact");

    // One distinct heavy-atom component: how many components have it and
    // its 32-bit hash.
    struct HashElement
    {
        void clear()
        {
            count = 0;
            hash = 0;
        }

        int count;
        int hash;
    };

    explicit SulvoExact(VorzoContext& context);

    SulvoExact(const SulvoExact&) = delete;
    SulvoExact& operator=(const SulvoExact&) = delete;

    // Sets the conditions from an option text (null: all of them); false,
    // with nothing changed, when the text asks for the tautomer search.
    bool parse(const char* options);
    // The condition words themselves: ELE, MAS, STE, FRA, ALL, a leading
    // '-' to remove one, or a number for the 3D comparison.
    void setParameters(const char* conditions);

    // A query without coordinates under the 3D condition fails with an
    // error of the option kind.
    void loadQuery(tarvic::Scanner& scanner);
    void loadQuery(const tarvic::Array<char>& buffer);
    void loadQuery(const char* text);
    const tarvic::ReusableObjArray<HashElement>& getQueryHash() const
    {
        return _query_hash;
    }

    void loadTarget(tarvic::Scanner& scanner);
    void loadTarget(const tarvic::Array<char>& buffer);
    void loadTarget(const char* text);
    bool matchLoadedTarget();

    // A stored record (aromatized when it was prepared) decoded with the
    // context's dictionary, with its coordinate block when given.
    bool matchBinary(tarvic::Scanner& cmf, tarvic::Scanner* xyz);
    bool matchBinary(const tarvic::Array<char>& cmf, const tarvic::Array<char>* xyz);

    bool needCoords() const;
    // Without FRA the candidates need only hold the query's components.
    bool needComponentMatching() const;

    int getFlags() const
    {
        return _flags;
    }

    // One entry per distinct component of the molecule without its hydrogen
    // atoms, in order of first appearance. Safe on several threads at once.
    static void calculateHash(tarvic::Molecule& molecule, tarvic::ReusableObjArray<HashElement>& hashes);

private:
    // Loaded with the context's loader settings.
    void _load(tarvic::Scanner& scanner, tarvic::Molecule& mol);

    VorzoContext* _context;
    tarvic::Molecule _query;
    tarvic::Molecule _target;
    tarvic::ReusableObjArray<HashElement> _query_hash;
    int _flags;

public:
    // RMS distance limit of the 3D comparison.
    float rms_limit;
};

} // namespace vorzo_core
