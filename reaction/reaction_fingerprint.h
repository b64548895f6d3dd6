// ReactionFingerprintBuilder: the screening key of reactions, built from the
// molecule fingerprints of the reactants and of the products, kept apart so
// that query reactants screen only target reactants and query products only
// target products. Layout, for a molecule fingerprint of E extra, O ordinary
// and S similarity bytes: reactant extra and ordinary bits (E + O), product
// extra and ordinary bits (E + O), reactant similarity bits (S), product
// similarity bits (S). Catalysts contribute nothing.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"

namespace tarvic
{

class BaseReaction;
class CancellationHandler;
struct MoleculeFingerprintParameters;

class ReactionFingerprintBuilder
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "fingerprint builder");

    ReactionFingerprintBuilder(BaseReaction& reaction, const MoleculeFingerprintParameters& parameters);
    ~ReactionFingerprintBuilder();

    ReactionFingerprintBuilder(const ReactionFingerprintBuilder&) = delete;
    ReactionFingerprintBuilder& operator=(const ReactionFingerprintBuilder&) = delete;

    // Sets query and, by the type compared without regard to case, the skip
    // flags: null, "" or "sim" the similarity parts only, "sub" the extra
    // and ordinary parts only, "full" everything (not for a query). Flags
    // set earlier stay set.
    void parseFingerprintType(const char* type, bool query);

    void process();

    // 2 x (E + O + S) bytes.
    const unsigned char* get();
    // The reactant similarity part, 2 x (E + O) bytes after get().
    const unsigned char* getSim();

    bool query;
    bool skip_ord;
    bool skip_sim;
    bool skip_ext;
    // Handed to every molecule fingerprint builder, which polls it; when
    // null they poll the session's handler.
    CancellationHandler* cancellation;

protected:
    // ORs the parts of one molecule's fingerprint into the given halves.
    void _addMolecule(int idx, int ext_ord_offset, int sim_offset);

    BaseReaction& _reaction;
    const MoleculeFingerprintParameters& _parameters;

    LOCAL_POOL_DECLARE();
    Array<unsigned char>& _fingerprint;
};

} // namespace tarvic
